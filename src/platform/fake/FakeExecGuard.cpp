// Permission requests in memory.
#include "platform/fake/FakeExecGuard.h"

#include <algorithm>
#include <cstring>

namespace platform::fake {
namespace {

std::pair<uint64_t, uint64_t> KeyOf(const FileIdentity& identity) { return {identity.volume, identity.index}; }

}  // namespace

/// A request and its file handle in one: reads go to the file's content as it is now.
class FakeExecGuard::Request final : public GuardRequest, public FileHandle {
 public:
  Request(FakeExecGuard& guard, uint64_t number, GuardAccess access, uint32_t processId,
          std::shared_ptr<FakeGuardFile> file)
      : guard_(guard), number_(number), access_(access), processId_(processId), file_(std::move(file)) {}

  GuardAccess Access() const override { return access_; }
  uint32_t ProcessId() const override { return processId_; }
  FileHandle& File() override { return *this; }
  base::Expected<GuardFileFacts> Facts() override {
    std::function<void(int)> before;
    {
      std::lock_guard lock(guard_.mutex_);
      before = file_->beforeFacts;
    }
    if (before) before(factsCalls_);
    ++factsCalls_;
    std::lock_guard lock(guard_.mutex_);
    if (file_->factsFailure) return *file_->factsFailure;
    return GuardFileFacts{file_->regular, file_->content.size(), file_->identity, file_->onlyAdministratorsWrite};
  }
  std::string Path() override {
    std::lock_guard lock(guard_.mutex_);
    return file_->path;
  }

  base::Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    std::function<void(int)> before;
    {
      std::lock_guard lock(guard_.mutex_);
      before = file_->beforeRead;
    }
    if (before) before(reads_);
    ++reads_;
    std::lock_guard lock(guard_.mutex_);
    if (file_->readFailure) return *file_->readFailure;
    const std::vector<uint8_t>& content = file_->content;
    if (offset >= content.size()) return size_t{0};
    const size_t count = std::min<size_t>(buffer.size(), content.size() - static_cast<size_t>(offset));
    std::memcpy(buffer.data(), content.data() + offset, count);
    return count;
  }
  base::Expected<uint64_t> Size() override {
    std::lock_guard lock(guard_.mutex_);
    return static_cast<uint64_t>(file_->content.size());
  }
  bool OwnedByUsOrAdministrators() override {
    std::lock_guard lock(guard_.mutex_);
    return file_->onlyAdministratorsWrite;
  }
  FileIdentity Identity() const override {
    std::lock_guard lock(guard_.mutex_);
    return file_->identity;
  }

  uint64_t Number() const { return number_; }
  const FakeGuardFile& FileRecord() const { return *file_; }

 private:
  FakeExecGuard& guard_;
  uint64_t number_;
  GuardAccess access_;
  uint32_t processId_;
  std::shared_ptr<FakeGuardFile> file_;
  int reads_ = 0;
  int factsCalls_ = 0;
};

FakeExecGuard::~FakeExecGuard() = default;

base::Expected<void> FakeExecGuard::Guard(std::string_view, GuardScope) { return {}; }

base::Expected<std::vector<std::shared_ptr<GuardRequest>>> FakeExecGuard::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return !queue_.empty() || woken_ || waitFailure_; });
  woken_ = false;
  if (waitFailure_) {
    base::Error error = *waitFailure_;
    waitFailure_.reset();
    return error;
  }
  std::vector<std::shared_ptr<GuardRequest>> requests(queue_.begin(), queue_.end());
  queue_.clear();
  return requests;
}

void FakeExecGuard::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  changed_.notify_all();
}

base::Expected<void> FakeExecGuard::Answer(GuardRequest& request, GuardAnswer answer) {
  std::lock_guard lock(mutex_);
  auto& given = answers_[static_cast<Request&>(request).Number()];
  // The kernel knows a request only until its answer.
  if (given) return base::Error::Runtime(base::errc::FileNotFound);
  given = answer;
  changed_.notify_all();
  return {};
}

WriterHold FakeExecGuard::HoldWriters(GuardRequest& request) {
  auto& own = static_cast<Request&>(request);
  std::lock_guard lock(mutex_);
  const WriterHold hold = own.FileRecord().hold;
  if (hold == WriterHold::Held) holds_[own.Number()] = own.FileRecord().identity;
  return hold;
}

void FakeExecGuard::ReleaseWriters(GuardRequest& request) {
  auto& own = static_cast<Request&>(request);
  std::lock_guard lock(mutex_);
  const auto key = KeyOf(own.FileRecord().identity);
  auto verdict = remembered_.find(key);
  // A hold that keeps a remembered verdict stays.
  if (verdict != remembered_.end() && verdict->second.until == RememberUntil::WriterOpens) return;
  holds_.erase(own.Number());
}

base::Expected<void> FakeExecGuard::RememberClean(GuardRequest& request, RememberUntil until) {
  auto& own = static_cast<Request&>(request);
  std::lock_guard lock(mutex_);
  if (until == RememberUntil::WriterOpens && !holds_.contains(own.Number())) {
    return base::Error::Runtime(base::errc::PermissionDenied);
  }
  remembered_[KeyOf(own.FileRecord().identity)] = Verdict{until};
  return {};
}

void FakeExecGuard::Forget(GuardRequest& request) {
  auto& own = static_cast<Request&>(request);
  std::lock_guard lock(mutex_);
  remembered_.erase(KeyOf(own.FileRecord().identity));
  holds_.erase(own.Number());
}

base::Expected<void> FakeExecGuard::ForgetAll() {
  std::lock_guard lock(mutex_);
  remembered_.clear();
  holds_.clear();
  return {};
}

std::shared_ptr<FakeGuardFile> FakeExecGuard::AddFile(FakeGuardFile file) {
  return std::make_shared<FakeGuardFile>(std::move(file));
}

std::optional<uint64_t> FakeExecGuard::Ask(GuardAccess access, uint32_t processId,
                                           const std::shared_ptr<FakeGuardFile>& file) {
  std::lock_guard lock(mutex_);
  if (remembered_.contains(KeyOf(file->identity))) return std::nullopt;
  const uint64_t number = ++lastNumber_;
  answers_[number] = std::nullopt;
  queue_.push_back(std::make_shared<Request>(*this, number, access, processId, file));
  changed_.notify_all();
  return number;
}

std::optional<GuardAnswer> FakeExecGuard::AnswerTo(uint64_t number, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return answers_[number].has_value(); });
  return answers_[number];
}

void FakeExecGuard::Change(FakeGuardFile& file, const std::function<void(FakeGuardFile&)>& change) {
  std::lock_guard lock(mutex_);
  change(file);
  remembered_.erase(KeyOf(file.identity));
}

void FakeExecGuard::OpenForWriting(const FakeGuardFile& file) {
  std::lock_guard lock(mutex_);
  const auto key = KeyOf(file.identity);
  if (auto verdict = remembered_.find(key);
      verdict != remembered_.end() && verdict->second.until == RememberUntil::WriterOpens) {
    remembered_.erase(verdict);
  }
  std::erase_if(holds_, [&](const auto& hold) { return KeyOf(hold.second) == key; });
}

bool FakeExecGuard::Remembers(const FakeGuardFile& file) {
  std::lock_guard lock(mutex_);
  return remembered_.contains(KeyOf(file.identity));
}

size_t FakeExecGuard::HoldCount() {
  std::lock_guard lock(mutex_);
  return holds_.size();
}

void FakeExecGuard::FailNextWait(base::Error error) {
  std::lock_guard lock(mutex_);
  waitFailure_ = std::move(error);
  changed_.notify_all();
}

}  // namespace platform::fake
