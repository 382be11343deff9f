// A computer name, environment and month names set by the test; scripted claims.
#include "platform/fake/FakeMachine.h"

#include "base/Text.h"

namespace platform::fake {

class FakeMachine::Claim final : public InstanceClaim {
 public:
  Claim(std::shared_ptr<std::map<std::string, int>> live, std::string name, bool anotherWasFirst)
      : live_(std::move(live)), name_(std::move(name)), anotherWasFirst_(anotherWasFirst) {
    ++(*live_)[name_];
  }
  ~Claim() override {
    if (--(*live_)[name_] == 0) live_->erase(name_);
  }
  bool AnotherWasFirst() const override { return anotherWasFirst_; }

 private:
  std::shared_ptr<std::map<std::string, int>> live_;
  std::string name_;
  bool anotherWasFirst_;
};

FakeMachine::FakeMachine() { SetVariable("USERNAME", "tester"); }

std::optional<std::string> FakeMachine::EnvironmentVariable(std::string_view name) {
  auto it = environment_.find(base::text::AsciiLower(name));
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

void FakeMachine::SetVariable(std::string_view name, std::string value) {
  environment_[base::text::AsciiLower(name)] = std::move(value);
}

void FakeMachine::UnsetVariable(std::string_view name) { environment_.erase(base::text::AsciiLower(name)); }

std::string FakeMachine::MonthName(int month) {
  static constexpr std::array<const char*, 12> kChinese = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                                           "七月", "八月", "九月", "十月", "十一月", "十二月"};
  if (month < 1 || month > 12) return {};
  if (englishMonths_) return EnglishMonthName(month);
  return kChinese[static_cast<size_t>(month - 1)];
}

std::unique_ptr<InstanceClaim> FakeMachine::ClaimInstance(std::string_view name) {
  const std::string key(name);
  const bool taken = heldElsewhere_.count(key) != 0 || live_->count(key) != 0;
  return std::make_unique<Claim>(live_, key, taken);
}

void FakeMachine::HoldElsewhere(const std::string& name, bool held) {
  if (held)
    heldElsewhere_.insert(name);
  else
    heldElsewhere_.erase(name);
}

int FakeMachine::LiveClaims(const std::string& name) const {
  auto it = live_->find(name);
  return it == live_->end() ? 0 : it->second;
}

}  // namespace platform::fake
