// The Linux guard over fanotify, with read leases as holds on writers.
#include "platform/posix/ExecGuard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/posix/Files.h"

namespace platform::posix {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

constexpr uint64_t kGuardedEvents = FAN_OPEN_EXEC_PERM | FAN_OPEN_PERM;
// Descriptors kept free for the program itself and for the requests being judged.
constexpr rlim_t kDescriptorReserve = 4096;
constexpr size_t kHoldLimit = 32768;
constexpr size_t kFewestRemembered = 16384;
constexpr size_t kMostRemembered = 262144;

// The lease-break signal. glibc's SIGRTMIN already skips the signals it uses itself.
int HoldSignal() { return SIGRTMIN + 7; }

pid_t ThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

Error SystemError(int err) {
  Error error = ErrnoError(err, errc::FileNotFound);
  error.text = std::strerror(err);
  return error;
}

Expected<void> MarkIgnored(int group, int fd, unsigned int action) {
  if (::fanotify_mark(group, action | FAN_MARK_IGNORED_MASK, kGuardedEvents, fd, nullptr) != 0) {
    return SystemError(errno);
  }
  return {};
}

void Unlease(int fd) { (void)::fcntl(fd, F_SETLEASE, F_UNLCK); }

class Request final : public GuardRequest, public std::enable_shared_from_this<Request> {
 public:
  Request(int fd, GuardAccess access, uint32_t processId)
      : fd_(fd), file_(FileHandleOfDescriptor(fd)), access_(access), processId_(processId) {}
  GuardAccess Access() const override { return access_; }
  uint32_t ProcessId() const override { return processId_; }
  FileHandle& File() override { return *file_; }
  Expected<GuardFileFacts> Facts() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return SystemError(errno);
    GuardFileFacts facts;
    facts.regular = S_ISREG(st.st_mode);
    facts.size = static_cast<uint64_t>(st.st_size);
    facts.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    facts.onlyAdministratorsWrite = st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    return facts;
  }
  std::string Path() override {
    const std::string link = "/proc/self/fd/" + std::to_string(fd_);
    std::string path(4096, '\0');
    for (;;) {
      const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
      if (n < 0) return {};
      if (static_cast<size_t>(n) < path.size()) {
        path.resize(static_cast<size_t>(n));
        return path;
      }
      path.resize(path.size() * 2);
    }
  }
  int fd() const { return fd_; }

 private:
  // The descriptor is the file handle's; the number names the request to the kernel.
  int fd_;
  std::unique_ptr<FileHandle> file_;
  GuardAccess access_;
  uint32_t processId_;
};

Request& Own(GuardRequest& request) { return static_cast<Request&>(request); }

// Whether a lease keeps the owner set before it, so that its break signal goes to
// the waiting thread from the first moment (kernels that set the process as the owner
// would let the signal reach any thread, whose default action ends the program).
bool LeaseKeepsOwner() {
  Descriptor probe(static_cast<int>(::syscall(SYS_memfd_create, "kx-lease-probe", MFD_CLOEXEC)));
  if (!probe.valid()) return false;
  f_owner_ex owner{F_OWNER_TID, ThreadId()};
  if (::fcntl(probe.get(), F_SETSIG, HoldSignal()) != 0) return false;
  if (::fcntl(probe.get(), F_SETOWN_EX, &owner) != 0) return false;
  if (::fcntl(probe.get(), F_SETLEASE, F_RDLCK) != 0) return false;
  f_owner_ex now{};
  const bool kept = ::fcntl(probe.get(), F_GETOWN_EX, &now) == 0 && now.type == F_OWNER_TID && now.pid == owner.pid;
  Unlease(probe.get());
  return kept;
}

// Raises the soft descriptor limit to the hard one and gives how many holds fit.
size_t HoldRoom() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY) return kHoldLimit;
  if (limit.rlim_cur <= kDescriptorReserve) return 0;
  return std::min<size_t>(kHoldLimit, static_cast<size_t>((limit.rlim_cur - kDescriptorReserve) / 2));
}

// How many ignore marks (each keeping an inode in memory) the machine can spare.
size_t RememberRoom() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kFewestRemembered;
  const uint64_t memory = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  return std::clamp<size_t>(static_cast<size_t>(memory / 65536), kFewestRemembered, kMostRemembered);
}

}  // namespace

Expected<std::unique_ptr<ExecGuard>> ExecGuard::Open() {
  const int group =
      ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK | FAN_UNLIMITED_QUEUE | FAN_UNLIMITED_MARKS,
                      O_RDONLY | O_LARGEFILE | O_CLOEXEC | O_NONBLOCK);
  if (group < 0) return SystemError(errno);
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    const int err = errno;
    ::close(group);
    return SystemError(err);
  }
  const size_t room = LeaseKeepsOwner() ? HoldRoom() : 0;
  return std::unique_ptr<ExecGuard>(new ExecGuard(group, wake, room, RememberRoom()));
}

ExecGuard::ExecGuard(int group, int wake, size_t maxHolds, size_t maxRemembered)
    : group_(group), wake_(wake), maxHolds_(maxHolds), maxRemembered_(maxRemembered) {}

void ExecGuard::MakeRoomToRemember() {
  // Marks the kernel dropped on modification still count: the count only errs early.
  if (remembered_.fetch_add(1) + 1 <= maxRemembered_) return;
  (void)ForgetAll();
  remembered_ = 1;
}

ExecGuard::~ExecGuard() {
  std::lock_guard lock(holdsMutex_);
  DropAllHoldsLocked();
}

Expected<void> ExecGuard::Guard(std::string_view path, GuardScope scope) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Error::Runtime(errc::BadFileNameOrNumber);
  const std::string cpath(path);
  const unsigned int kind = scope == GuardScope::Mount ? FAN_MARK_MOUNT : FAN_MARK_FILESYSTEM;
  if (::fanotify_mark(group_.get(), FAN_MARK_ADD | kind, kGuardedEvents, AT_FDCWD, cpath.c_str()) != 0) {
    const int err = errno;
    Error error = SystemError(err);
    if (err == ENOENT) error.number = errc::PathNotFound;
    // EINVAL: a kernel without exec permission events (before 5.0) or a file system
    // that cannot be marked; EXDEV, ENODEV, EOPNOTSUPP: a file system fanotify refuses.
    if (err != EPERM && err != EACCES && err != ENOENT) error.number = errc::PathFileAccessError;
    return error;
  }
  return {};
}

void ExecGuard::Wake() {
  const uint64_t one = 1;
  (void)!::write(wake_.get(), &one, sizeof one);
}

Expected<std::vector<std::shared_ptr<GuardRequest>>> ExecGuard::Wait(std::chrono::milliseconds timeout) {
  if (const pid_t self = ThreadId(); waiter_.load() != self) {
    // The break signals of holds are directed at this thread: blocked here, they wait
    // in its queue for the signalfd instead of ending the program.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, HoldSignal());
    // The kernel sends SIGIO in place of a real-time signal when their queue is full.
    sigaddset(&set, SIGIO);
    if (const int err = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); err != 0) return SystemError(err);
    if (!signals_.valid()) signals_.Reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    // Another thread waits from now on: the holds' signals go to it.
    std::lock_guard lock(holdsMutex_);
    waiter_ = self;
    const f_owner_ex owner{F_OWNER_TID, self};
    for (const auto& [fd, hold] : holds_) (void)::fcntl(fd, F_SETOWN_EX, &owner);
  }
  pollfd fds[3] = {{group_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}, {signals_.get(), POLLIN, 0}};
  const nfds_t count = signals_.valid() ? 3 : 2;
  const int waitMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60'000));
  const int ready = ::poll(fds, count, waitMs);
  std::vector<std::shared_ptr<GuardRequest>> requests;
  if (ready < 0) {
    if (errno == EINTR) return requests;
    return SystemError(errno);
  }
  if (count == 3 && (fds[2].revents & POLLIN) != 0) ServeSignals();
  if ((fds[1].revents & POLLIN) != 0) {
    uint64_t ignored = 0;
    (void)!::read(wake_.get(), &ignored, sizeof ignored);
  }
  if ((fds[0].revents & POLLIN) == 0) return requests;
  alignas(fanotify_event_metadata) char buffer[16384];
  for (;;) {
    const ssize_t length = ::read(group_.get(), buffer, sizeof buffer);
    if (length < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      if (requests.empty()) return SystemError(errno);
      break;
    }
    size_t offset = 0;
    while (offset + sizeof(fanotify_event_metadata) <= static_cast<size_t>(length)) {
      fanotify_event_metadata event;
      std::memcpy(&event, buffer + offset, sizeof event);
      if (event.event_len < sizeof event || offset + event.event_len > static_cast<size_t>(length)) break;
      offset += event.event_len;
      if (event.vers != FANOTIFY_METADATA_VERSION) return Error::Runtime(errc::PathFileAccessError);
      if (event.fd < 0) continue;
      if ((event.mask & kGuardedEvents) == 0) {
        ::close(event.fd);
        continue;
      }
      const GuardAccess access = (event.mask & FAN_OPEN_EXEC_PERM) != 0 ? GuardAccess::Execute : GuardAccess::Open;
      requests.push_back(std::make_shared<Request>(event.fd, access, static_cast<uint32_t>(event.pid)));
    }
    if (static_cast<size_t>(length) < sizeof buffer / 2) break;
  }
  return requests;
}

void ExecGuard::ServeSignals() {
  signalfd_siginfo info[32];
  for (;;) {
    const ssize_t length = ::read(signals_.get(), info, sizeof info);
    if (length <= 0) return;
    std::lock_guard lock(holdsMutex_);
    for (size_t i = 0; i < static_cast<size_t>(length) / sizeof info[0]; ++i) {
      // SIGIO: the kernel's signal queue was full and which lease broke is unknown.
      if (static_cast<int>(info[i].ssi_signo) == SIGIO) {
        DropAllHoldsLocked();
      } else {
        DropHoldLocked(info[i].ssi_fd);
      }
    }
  }
}

Expected<void> ExecGuard::Answer(GuardRequest& request, GuardAnswer answer) {
  fanotify_response response{};
  response.fd = Own(request).fd();
  response.response = answer == GuardAnswer::Allow ? FAN_ALLOW : FAN_DENY;
  for (;;) {
    if (::write(group_.get(), &response, sizeof response) == static_cast<ssize_t>(sizeof response)) return {};
    if (errno != EINTR) return SystemError(errno);
  }
}

WriterHold ExecGuard::HoldWriters(GuardRequest& request) {
  const pid_t waiter = waiter_.load();
  if (waiter == 0 || maxHolds_ == 0) return WriterHold::Unavailable;
  Request& own = Own(request);
  const int fd = own.fd();
  {
    std::lock_guard lock(holdsMutex_);
    if (holds_.contains(fd)) return WriterHold::Unavailable;
    // Only a remembered verdict gives way; a judgment in progress keeps its hold.
    for (auto oldest = holdOrder_.begin(); holds_.size() >= maxHolds_ && oldest != holdOrder_.end();) {
      const int candidate = *oldest++;
      if (holds_.at(candidate).remembered) DropHoldLocked(candidate);
    }
    if (holds_.size() >= maxHolds_) return WriterHold::Unavailable;
    // In the table before the lease exists, so that its break always finds it.
    holds_[fd] = Hold{own.shared_from_this(), false, holdOrder_.insert(holdOrder_.end(), fd)};
  }
  const f_owner_ex owner{F_OWNER_TID, waiter};
  WriterHold result = WriterHold::Held;
  if (::fcntl(fd, F_SETSIG, HoldSignal()) != 0 || ::fcntl(fd, F_SETOWN_EX, &owner) != 0) {
    result = WriterHold::Unavailable;
  } else if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    result = errno == EAGAIN ? WriterHold::WriterPresent : WriterHold::Unavailable;
  }
  if (result != WriterHold::Held) {
    std::lock_guard lock(holdsMutex_);
    if (auto found = holds_.find(fd); found != holds_.end()) {
      holdOrder_.erase(found->second.order);
      holds_.erase(found);
    }
  }
  return result;
}

void ExecGuard::ReleaseWriters(GuardRequest& request) {
  const int fd = Own(request).fd();
  std::lock_guard lock(holdsMutex_);
  if (auto found = holds_.find(fd); found != holds_.end() && !found->second.remembered) DropHoldLocked(fd);
}

Expected<void> ExecGuard::RememberClean(GuardRequest& request, RememberUntil until) {
  const int fd = Own(request).fd();
  MakeRoomToRemember();
  if (until == RememberUntil::Modified) return MarkIgnored(group_.get(), fd, FAN_MARK_ADD);
  std::lock_guard lock(holdsMutex_);
  auto found = holds_.find(fd);
  // Gone: a writer opened the file while it was judged, and the hold was let go.
  if (found == holds_.end()) return Error::Runtime(errc::PermissionDenied);
  if (auto marked = MarkIgnored(group_.get(), fd, FAN_MARK_ADD); !marked) {
    DropHoldLocked(fd);
    return marked.error();
  }
  found->second.remembered = true;
  return {};
}

void ExecGuard::Forget(GuardRequest& request) {
  const int fd = Own(request).fd();
  (void)MarkIgnored(group_.get(), fd, FAN_MARK_REMOVE);
  std::lock_guard lock(holdsMutex_);
  if (holds_.contains(fd)) DropHoldLocked(fd);
}

Expected<void> ExecGuard::ForgetAll() {
  std::lock_guard lock(holdsMutex_);
  // Every inode mark of the group is an ignore mark of a clean verdict.
  const int flushed = ::fanotify_mark(group_.get(), FAN_MARK_FLUSH, 0, AT_FDCWD, nullptr);
  const int err = errno;
  remembered_ = 0;
  DropAllHoldsLocked();
  if (flushed != 0) return SystemError(err);
  return {};
}

size_t ExecGuard::HoldCountForTesting() {
  std::lock_guard lock(holdsMutex_);
  return holds_.size();
}

void ExecGuard::DropHoldLocked(int fd) {
  auto found = holds_.find(fd);
  if (found == holds_.end()) return;
  if (found->second.remembered) (void)MarkIgnored(group_.get(), fd, FAN_MARK_REMOVE);
  Unlease(fd);
  holdOrder_.erase(found->second.order);
  holds_.erase(found);
}

void ExecGuard::DropAllHoldsLocked() {
  for (auto& [fd, hold] : holds_) {
    if (hold.remembered) (void)MarkIgnored(group_.get(), fd, FAN_MARK_REMOVE);
    Unlease(fd);
  }
  holds_.clear();
  holdOrder_.clear();
}

}  // namespace platform::posix
