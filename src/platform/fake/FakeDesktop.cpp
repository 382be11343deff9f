// A desktop that writes its broadcasts and drawing locks into a journal.
#include "platform/fake/FakeDesktop.h"

namespace platform::fake {

class FakeDesktop::Lock final : public DrawingLock {
 public:
  explicit Lock(FakeDesktop* owner) : owner_(owner) {
    if (owner_ == nullptr) return;
    owner_->locked_ = true;
    owner_->journal_->push_back("lock desktop");
  }
  ~Lock() override {
    if (owner_ == nullptr) return;
    owner_->locked_ = false;
    owner_->journal_->push_back("unlock desktop");
  }

 private:
  FakeDesktop* owner_;
};

void FakeDesktop::BroadcastSettingChange(uint32_t action, uint32_t timeoutMs) {
  journal_->push_back("broadcast " + std::to_string(action) + " " + std::to_string(timeoutMs));
}

std::unique_ptr<DrawingLock> FakeDesktop::LockDesktopDrawing() {
  return std::make_unique<Lock>(locked_ ? nullptr : this);
}

}  // namespace platform::fake
