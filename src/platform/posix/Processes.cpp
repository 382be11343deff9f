// Processes from /proc, held as pidfds, ended with SIGKILL, never stopped.
#include "platform/posix/Processes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/posix/Descriptor.h"

namespace platform::posix {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

std::string ProcPath(uint32_t id, const char* leaf) { return "/proc/" + std::to_string(id) + "/" + leaf; }

// Plain reads: a /proc file of a process that ends meanwhile fails its read (ESRCH),
// which the stream library would throw.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n == 0) return content;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
}

std::string BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The kernel marks the name of a mapped file that was deleted or replaced since; but a
// file may also be called that. Only its identity tells which.
constexpr std::string_view kDeletedMark = " (deleted)";

bool HasDeletedMark(std::string_view path) { return path.size() > kDeletedMark.size() && path.ends_with(kDeletedMark); }

FileIdentity StatIdentity(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A process's /proc entry that is missing: a kernel thread has no executable, a process
// that is gone has no folder.
Error MissingEntryError(uint32_t id) {
  return Error::Runtime(::access(ProcPath(id, "").c_str(), F_OK) == 0 ? errc::PathFileAccessError : errc::FileNotFound);
}

Error ProcEntryError(uint32_t id, int err) {
  if (err == ENOENT || err == ESRCH) return MissingEntryError(id);
  if (err == EACCES || err == EPERM) return Error::Runtime(errc::PermissionDenied);
  return Error::Runtime(errc::PathFileAccessError);
}

// The link's text as the kernel gives it: for an executable deleted or replaced since
// the program started, the old name with " (deleted)", which names no file of it.
Expected<std::string> ReadExeLink(uint32_t id) {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    const ssize_t n = ::readlink(ProcPath(id, "exe").c_str(), buffer.data(), buffer.size());
    if (n < 0) return ProcEntryError(id, errno);
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The file the process executes: /proc/<id>/exe leads to it whatever became of its name.
Expected<FileIdentity> ExeIdentity(uint32_t id) {
  struct stat st {};
  if (::stat(ProcPath(id, "exe").c_str(), &st) != 0) return ProcEntryError(id, errno);
  return StatIdentity(st);
}

int32_t BasePriorityOf(long priority, long nice) {
  // Real-time tasks show a negative priority in /proc/<id>/stat.
  if (priority < 0) return 24;
  if (nice <= -11) return 13;
  if (nice < 0) return 10;
  if (nice == 0) return 8;
  if (nice < 10) return 6;
  return 4;
}

// The class that Windows would give a process of this base priority.
uint32_t PriorityClassOf(long priority, long nice) {
  switch (BasePriorityOf(priority, nice)) {
    case 24: return priority::Realtime;
    case 13: return priority::High;
    case 10: return priority::AboveNormal;
    case 8: return priority::Normal;
    case 6: return priority::BelowNormal;
    default: return priority::Idle;
  }
}

struct StatFields {
  std::string comm;
  char state = '?';
  uint32_t parentId = 0;
  long priority = 0;
  long nice = 0;
  uint32_t threadCount = 0;
  /// When the process started, in clock ticks since boot.
  unsigned long long startTicks = 0;
};

// /proc/<id>/stat and statm are one record each, which the kernel writes whole into a
// read that has room for it: a read that leaves room over has the whole file, and no
// second read is needed to see its end (a list of hundreds of processes reads hundreds).
std::optional<std::string> ReadRecord(uint32_t id, const char* leaf) {
  Descriptor file(::open(ProcPath(id, leaf).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  char buffer[1024];
  ssize_t n = 0;
  do {
    n = ::read(file.get(), buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return std::nullopt;
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  // A record that fills the buffer (none does: the name holds at most 64 bytes) is read
  // on to its end.
  return ReadSmallFile(ProcPath(id, leaf));
}

// The bytes resident, from /proc/<id>/statm ("size resident shared ..."), whose counts
// are exact where stat's rss is the kernel's quick, approximate sum.
std::optional<uint64_t> ResidentBytes(uint32_t id) {
  const auto statm = ReadRecord(id, "statm");
  unsigned long long size = 0;
  unsigned long long resident = 0;
  if (!statm || std::sscanf(statm->c_str(), "%llu %llu", &size, &resident) != 2) return std::nullopt;
  static const long pageSize = ::sysconf(_SC_PAGESIZE);
  return static_cast<uint64_t>(resident) * static_cast<uint64_t>(pageSize);
}

std::optional<StatFields> ReadStat(uint32_t id) {
  const auto content = ReadRecord(id, "stat");
  if (!content) return std::nullopt;
  // The short name sits in parentheses and may itself hold blanks and parentheses.
  const size_t open = content->find('(');
  const size_t close = content->rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  StatFields fields;
  fields.comm = content->substr(open + 1, close - open - 1);
  // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt
  // cmajflt utime stime cutime cstime priority nice num_threads itrealvalue starttime ...
  const char* cursor = content->c_str() + close + 1;
  char state = '?';
  long long values[19] = {};
  int consumed = 0;
  if (std::sscanf(cursor, " %c%n", &state, &consumed) != 1) return std::nullopt;
  cursor += consumed;
  for (long long& value : values) {
    char* end = nullptr;
    value = std::strtoll(cursor, &end, 10);
    if (end == cursor) return std::nullopt;
    cursor = end;
  }
  fields.state = state;
  fields.parentId = static_cast<uint32_t>(values[0]);
  fields.priority = static_cast<long>(values[14]);
  fields.nice = static_cast<long>(values[15]);
  fields.threadCount = static_cast<uint32_t>(values[16]);
  fields.startTicks = static_cast<unsigned long long>(values[18]);
  return fields;
}

bool HasEnded(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

struct EntryRead {
  ProcessEntry entry;
  /// The name is the executable link's (not the command line's or the kernel's).
  bool nameFromLink = false;
  /// How long the process has run.
  std::chrono::nanoseconds age{0};
};

std::chrono::nanoseconds SinceBoot() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::chrono::nanoseconds AgeOf(unsigned long long startTicks) {
  static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return {};
  const auto started = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond)));
  return std::max(std::chrono::nanoseconds(0), SinceBoot() - started);
}

// What the walk lists of one process; none for a zombie or a process that is gone.
std::optional<EntryRead> ReadEntry(uint32_t id) {
  const auto stat = ReadStat(id);
  if (!stat || HasEnded(stat->state)) return std::nullopt;
  EntryRead read{ProcessEntry{id, stat->parentId, stat->threadCount, BasePriorityOf(stat->priority, stat->nice), {}}};
  read.entry.started = stat->startTicks;
  read.age = AgeOf(stat->startTicks);
  if (auto link = ReadExeLink(id)) {
    read.entry.exeName = BaseName(*link);
    read.nameFromLink = true;
    if (auto image = ExeIdentity(id)) read.entry.image = *image;
    return read;
  }
  // Another user's process: its command line is readable where its exe link is not.
  if (auto cmdline = ReadSmallFile(ProcPath(id, "cmdline")); cmdline && !cmdline->empty()) {
    const std::string first = cmdline->substr(0, cmdline->find('\0'));
    if (!first.empty()) {
      read.entry.exeName = BaseName(first);
      return read;
    }
  }
  read.entry.exeName = stat->comm;
  return read;
}

std::optional<uint32_t> ParseId(const char* name) {
  if (*name == '\0') return std::nullopt;
  uint64_t value = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

template <class Visit>
bool ForEachNumericEntry(const std::string& folder, Visit visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* item = ::readdir(dir)) {
    if (const auto id = ParseId(item->d_name)) visit(*id);
  }
  ::closedir(dir);
  return true;
}

bool IsZombieOrGone(uint32_t id) {
  const auto stat = ReadStat(id);
  return !stat || HasEnded(stat->state);
}

int OpenPidFd(uint32_t id) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
#else
  (void)id;
  errno = ENOSYS;
  return -1;
#endif
}

// True when the entry at `path` (a link there not followed) is the file `device`:`inode`.
bool IsFileAt(const std::string& path, dev_t device, ino_t inode) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device && st.st_ino == inode;
}

// The files mapped into a process, in address order, each once, without `skip`. A file
// deleted or replaced since it was mapped has no name of its own any more and is left
// out (what is at its old name now is another file).
Expected<std::vector<std::string>> MappedFiles(uint32_t id, const std::string& skip) {
  const auto maps = ReadSmallFile(ProcPath(id, "maps"));
  if (!maps)
    return Error::Runtime(::access(ProcPath(id, "").c_str(), F_OK) == 0 ? errc::PermissionDenied : errc::FileNotFound);
  std::vector<std::string> files;
  size_t start = 0;
  while (start < maps->size()) {
    size_t end = maps->find('\n', start);
    if (end == std::string::npos) end = maps->size();
    // address perms offset dev inode path: the path starts at the first '/' after
    // the five fields and may hold blanks.
    const std::string_view line(maps->data() + start, end - start);
    start = end + 1;
    const size_t slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    std::string path(line.substr(slash));
    if (HasDeletedMark(path)) {
      unsigned major = 0;
      unsigned minor = 0;
      unsigned long long inode = 0;
      const std::string fields(line.substr(0, slash));
      if (std::sscanf(fields.c_str(), "%*s %*s %*s %x:%x %llu", &major, &minor, &inode) != 3 ||
          !IsFileAt(path, makedev(major, minor), static_cast<ino_t>(inode))) {
        continue;
      }
    }
    if (path == skip || std::find(files.begin(), files.end(), path) != files.end()) continue;
    files.push_back(std::move(path));
  }
  return files;
}

class PosixProcessHandle final : public ProcessHandle {
 public:
  PosixProcessHandle(uint32_t id, int pidfd, ProcessAccess access) : id_(id), pidfd_(pidfd), access_(access) {}
  uint32_t Id() const override { return id_; }

  Expected<std::string> MainImagePath() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    auto path = ReadExeLink(id_);
    if (!StillTheSame()) return Error::Runtime(errc::FileNotFound);
    return path;
  }

  Expected<std::vector<std::string>> ModulePaths() override {
    if (!HasAccess(access_, ProcessAccess::ReadModules)) return Error::Runtime(errc::PermissionDenied);
    auto exe = ReadExeLink(id_);
    if (!exe) return exe.error();
    auto mapped = MappedFiles(id_, *exe);
    if (!StillTheSame()) return Error::Runtime(errc::FileNotFound);
    if (!mapped) return mapped.error();
    std::vector<std::string> modules{*exe};
    modules.insert(modules.end(), mapped->begin(), mapped->end());
    return modules;
  }

  Expected<FileIdentity> ImageIdentity() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    auto image = ExeIdentity(id_);
    if (!StillTheSame()) return Error::Runtime(errc::FileNotFound);
    return image;
  }

  Expected<bool> RunsFile(std::string_view path) override {
    auto image = ImageIdentity();
    if (!image) return image.error();
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    struct stat st {};
    if (::lstat(std::string(path).c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) return false;
      return Error::Runtime(errno == EACCES ? errc::PermissionDenied : errc::PathFileAccessError);
    }
    return S_ISREG(st.st_mode) && StatIdentity(st) == *image;
  }

  Expected<size_t> ReadImageAt(uint64_t offset, std::span<uint8_t> buffer) override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    Descriptor image(::open(ProcPath(id_, "exe").c_str(), O_RDONLY | O_CLOEXEC));
    const int err = errno;
    // Opened while the process was still the one this handle holds: it is its file.
    if (!StillTheSame()) return Error::Runtime(errc::FileNotFound);
    if (!image.valid()) return ProcEntryError(id_, err);
    return ReadAtDescriptor(image.get(), offset, buffer, errc::FileNotFound);
  }

  Expected<uint64_t> ImageSize() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    Descriptor image(::open(ProcPath(id_, "exe").c_str(), O_RDONLY | O_CLOEXEC));
    const int err = errno;
    if (!StillTheSame()) return Error::Runtime(errc::FileNotFound);
    if (!image.valid()) return ProcEntryError(id_, err);
    struct stat st {};
    if (::fstat(image.get(), &st) != 0) return Error::Runtime(errc::FileNotFound);
    return static_cast<uint64_t>(st.st_size);
  }

  Expected<void> Terminate(uint32_t /*exitCode*/) override {
    if (!HasAccess(access_, ProcessAccess::Terminate)) return Error::Runtime(errc::PermissionDenied);
    if (!StillTheSame()) return Error::Runtime(errc::FileNotFound);
    int sent = -1;
#ifdef SYS_pidfd_send_signal
    if (pidfd_.get() >= 0) sent = static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd_.get(), SIGKILL, nullptr, 0));
#endif
    if (pidfd_.get() < 0) sent = ::kill(static_cast<pid_t>(id_), SIGKILL);
    if (sent != 0) {
      if (errno == ESRCH) return Error::Runtime(errc::FileNotFound);
      if (errno == EPERM) return Error::Runtime(errc::PermissionDenied);
      return Error::Runtime(errc::PathFileAccessError);
    }
    // SIGKILL is delivered asynchronously; the process lets go of its memory and
    // files before it becomes a zombie, which is when its pidfd turns readable. A
    // process may also never go: a pid namespace's first process ignores SIGKILL
    // sent from inside its namespace, and kill() says nothing of that.
    if (pidfd_.get() >= 0) {
      pollfd wait{pidfd_.get(), POLLIN, 0};
      while (::poll(&wait, 1, 5000) < 0 && errno == EINTR) {
      }
    } else {
      for (int waited = 0; waited < 5000 && !IsZombieOrGone(id_); ++waited) ::usleep(1000);
    }
    if (StillTheSame()) return Error::Runtime(errc::PathFileAccessError);
    return {};
  }

  Expected<uint64_t> WorkingSetSize() override {
    if (!HasAccess(access_, ProcessAccess::ReadMemory)) return Error::Runtime(errc::PermissionDenied);
    const auto statm = ReadSmallFile(ProcPath(id_, "statm"));
    if (!StillTheSame() || !statm) return Error::Runtime(errc::FileNotFound);
    // size resident shared ...: the second field counts resident pages.
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (std::sscanf(statm->c_str(), "%llu %llu", &size, &resident) != 2)
      return Error::Runtime(errc::PathFileAccessError);
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  }

  Expected<uint32_t> PriorityClass() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    const auto stat = ReadStat(id_);
    if (!StillTheSame() || !stat) return Error::Runtime(errc::FileNotFound);
    return PriorityClassOf(stat->priority, stat->nice);
  }

  // The path and one read of each status file, then one look whether the process ended.
  Expected<ProcessListFacts> ListFacts() override {
    if (!HasAccess(access_, ProcessAccess::Query)) return Error::Runtime(errc::PermissionDenied);
    auto path = ReadExeLink(id_);
    // A kernel thread has no executable, and is not listed.
    const auto stat = path ? ReadStat(id_) : std::nullopt;
    const auto resident = path && HasAccess(access_, ProcessAccess::ReadMemory) ? ResidentBytes(id_) : std::nullopt;
    if (!StillTheSame()) return Error::Runtime(errc::FileNotFound);
    if (!path) return path.error();
    ProcessListFacts facts{std::move(*path), {}, resident};
    if (stat) facts.priorityClass = PriorityClassOf(stat->priority, stat->nice);
    return facts;
  }

  // True while the opened process has not ended: then its id still names it.
  bool StillTheSame() {
    if (pidfd_.get() < 0) return !IsZombieOrGone(id_);
    pollfd ended{pidfd_.get(), POLLIN, 0};
    return ::poll(&ended, 1, 0) == 0;
  }

 private:
  uint32_t id_;
  Descriptor pidfd_;
  ProcessAccess access_;
};

bool IsOurThread(uint32_t threadId) {
  struct stat info {};
  return ::stat(("/proc/self/task/" + std::to_string(threadId)).c_str(), &info) == 0;
}

// Nothing is ever stopped or continued here; the answers name only what the caller gave.
Expected<uint32_t> RefuseSuspension(uint32_t threadId, bool suspend) {
  if (threadId == 0 || threadId > static_cast<uint32_t>(INT_MAX)) return Error::Runtime(errc::FileNotFound);
  if (suspend && IsOurThread(threadId)) return Error::Runtime(errc::PermissionDenied);
  // Any thread can be looked up under /proc by its id, listed or not.
  if (IsZombieOrGone(threadId)) return Error::Runtime(errc::FileNotFound);
  return Error::Runtime(errc::PathFileAccessError);
}

}  // namespace

Expected<std::vector<uint32_t>> Processes::ProcessIds() {
  std::vector<uint32_t> ids;
  if (!ForEachNumericEntry("/proc", [&](uint32_t id) { ids.push_back(id); })) {
    return Error::Runtime(errc::PathFileAccessError);
  }
  return ids;
}

Expected<std::unique_ptr<ProcessHandle>> Processes::OpenProcess(uint32_t id, ProcessAccess access) {
  if (id == 0 || id > static_cast<uint32_t>(INT_MAX)) return Error::Runtime(errc::FileNotFound);
  const int pidfd = OpenPidFd(id);
  if (pidfd < 0) {
    if (errno == ESRCH || errno == EINVAL) return Error::Runtime(errc::FileNotFound);
    if (errno != ENOSYS && errno != EPERM) return Error::Runtime(errc::PathFileAccessError);
    // No pidfds here: the handle is the id, checked against /proc on each use.
    if (IsZombieOrGone(id)) return Error::Runtime(errc::FileNotFound);
  }
  auto handle = std::make_unique<PosixProcessHandle>(id, pidfd, access);
  // A zombie has ended already: nothing of it can be read or ended.
  if (!handle->StillTheSame()) return Error::Runtime(errc::FileNotFound);
  return std::unique_ptr<ProcessHandle>(std::move(handle));
}

Expected<std::vector<ThreadEntry>> Processes::ThreadsOf(uint32_t processId) {
  std::vector<ThreadEntry> threads;
  if (processId == 0) return threads;
  (void)ForEachNumericEntry(ProcPath(processId, "task"), [&](uint32_t id) {
    threads.push_back(ThreadEntry{id, processId});
  });
  return threads;
}

Expected<uint32_t> Processes::SuspendThread(uint32_t threadId) { return RefuseSuspension(threadId, true); }

Expected<uint32_t> Processes::ResumeThread(uint32_t threadId) { return RefuseSuspension(threadId, false); }

Expected<std::vector<ProcessEntry>> Processes::Snapshot() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return Error::Runtime(errc::PathFileAccessError);
  std::vector<ProcessEntry> entries;
  while (const dirent* item = ::readdir(proc)) {
    const auto id = ParseId(item->d_name);
    if (!id) continue;
    // A process that ends meanwhile has no stat any more and is simply not listed.
    if (auto read = ReadEntry(*id)) entries.push_back(std::move(read->entry));
  }
  ::closedir(proc);
  return entries;
}

Processes::Known Processes::ReadKnown(uint32_t id, uint64_t inode, Clock::time_point now) {
  Known known;
  known.inode = inode;
  known.started = known.lastChecked = now;
  if (auto read = ReadEntry(id)) {
    known.started = now - std::chrono::duration_cast<Clock::duration>(read->age);
    known.entry = std::move(read->entry);
    known.nameFromLink = read->nameFromLink;
  } else {
    known.hidden = true;
  }
  return known;
}

Processes::~Processes() {
  if (loadavg_ >= 0) ::close(loadavg_);
}

namespace {

// Most programs that run another one do so within moments of their start; later
// execs are rarer and seen within a second.
constexpr auto kYoung = std::chrono::seconds(5);
constexpr auto kRecheck = std::chrono::seconds(1);
constexpr auto kRelist = std::chrono::seconds(1);

// The last process id given in our namespace and the count of tasks, from an open
// /proc/loadavg ("0.50 0.40 0.30 2/345 12345").
std::optional<std::pair<long long, long long>> TaskCounters(int loadavg) {
  if (loadavg < 0) return std::nullopt;
  char text[128];
  const ssize_t n = ::pread(loadavg, text, sizeof text - 1, 0);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  const char* slash = std::strchr(text, '/');
  if (slash == nullptr) return std::nullopt;
  char* end = nullptr;
  const long long tasks = std::strtoll(slash + 1, &end, 10);
  if (end == slash + 1) return std::nullopt;
  const char* last = end;
  const long long lastId = std::strtoll(last, &end, 10);
  if (end == last) return std::nullopt;
  return std::make_pair(lastId, tasks);
}

}  // namespace

void Processes::Recheck(uint32_t id, Known& known, Clock::time_point now) {
  if (!known.nameFromLink && !known.hidden) return;
  if (now - known.started >= kYoung && now - known.lastChecked < kRecheck) return;
  if (known.hidden) {
    // A process that could not be read is tried again (a zombie stays hidden).
    known = ReadKnown(id, known.inode, now);
    return;
  }
  known.lastChecked = now;
  // Another program now, or the process has ended (a zombie has no executable). Its
  // file, not its name, tells: a program may run another one of the same name.
  auto image = ExeIdentity(id);
  if (!image || *image != known.entry.image) known = ReadKnown(id, known.inode, now);
}

Expected<std::vector<ProcessEntry>> Processes::WatchSnapshot() {
  const std::lock_guard lock(watchMutex_);
  const Clock::time_point now = Clock::now();
  if (loadavg_ < 0) loadavg_ = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  // Read before the listing: a task made while it runs shows at the next call.
  const auto tasks = TaskCounters(loadavg_);
  std::vector<ProcessEntry> entries;
  // Ids can be chosen by a process privileged over our namespace (ns_last_pid, clone3),
  // which could leave both counters as they were: a full listing once a second bounds
  // how long that goes unseen.
  if (tasks && tasks == listedTasks_ && now - listedAt_ < kRelist) {
    entries.reserve(listed_.size());
    for (const uint32_t id : listed_) {
      Known& known = known_.at(id);
      Recheck(id, known, now);
      if (!known.hidden) entries.push_back(known.entry);
    }
    return entries;
  }

  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return Error::Runtime(errc::PathFileAccessError);
  const uint64_t call = ++watchCalls_;
  entries.reserve(known_.size() + 16);
  listed_.clear();
  while (const dirent* item = ::readdir(proc)) {
    const auto id = ParseId(item->d_name);
    if (!id) continue;
    auto found = known_.find(*id);
    if (found == known_.end() || found->second.inode != item->d_ino) {
      found = known_.insert_or_assign(*id, ReadKnown(*id, item->d_ino, now)).first;
    } else {
      Recheck(*id, found->second, now);
    }
    found->second.seenInCall = call;
    listed_.push_back(*id);
    if (!found->second.hidden) entries.push_back(found->second.entry);
  }
  ::closedir(proc);
  std::erase_if(known_, [call](const auto& item) { return item.second.seenInCall != call; });
  listedTasks_ = tasks;
  listedAt_ = now;
  return entries;
}

Expected<std::string> Processes::MainExecutablePath(uint32_t id) {
  if (id == 0) return Error::Runtime(errc::FileNotFound);
  return ReadExeLink(id);
}

Expected<void> Processes::Terminate(uint32_t id, uint32_t /*exitCode*/) {
  if (id == 0 || id > static_cast<uint32_t>(INT_MAX)) return Error::Runtime(errc::FileNotFound);
  if (::kill(static_cast<pid_t>(id), SIGKILL) != 0) {
    if (errno == ESRCH) return Error::Runtime(errc::FileNotFound);
    if (errno == EPERM) return Error::Runtime(errc::PermissionDenied);
    return Error::Runtime(errc::PathFileAccessError);
  }
  // SIGKILL is delivered asynchronously; a killed process is a zombie (or gone) once
  // it has let go of its memory and files. One that ignores it is not ended.
  for (int waited = 0; waited < 5000; ++waited) {
    if (IsZombieOrGone(id)) return {};
    ::usleep(1000);
  }
  return Error::Runtime(errc::PathFileAccessError);
}

uint32_t Processes::CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

Expected<std::vector<ProcessOwner>> Processes::ProcessOwners() {
  std::vector<ProcessOwner> owners;
  if (!ForEachNumericEntry("/proc", [&](uint32_t id) {
        // A process's folder belongs to the process's real owner.
        struct stat info {};
        if (::stat(ProcPath(id, "").c_str(), &info) == 0)
          owners.push_back(ProcessOwner{id, std::to_string(info.st_uid)});
      })) {
    return Error::Runtime(errc::PathFileAccessError);
  }
  return owners;
}

Expected<AccountName> Processes::LookupAccount(std::string_view securityId) {
  if (securityId.empty() || securityId.size() > 10 ||
      securityId.find_first_not_of("0123456789") != std::string_view::npos) {
    return Error::Runtime(errc::BadFileNameOrNumber);
  }
  const unsigned long long uid = std::strtoull(std::string(securityId).c_str(), nullptr, 10);
  if (uid > UINT32_MAX) return Error::Runtime(errc::BadFileNameOrNumber);
  AccountName account;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) account.domain = host;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  for (;;) {
    const int failure = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found);
    if (failure != ERANGE || buffer.size() > (1u << 20)) break;
    buffer.resize(buffer.size() * 2);
  }
  account.name = found != nullptr ? std::string(found->pw_name) : std::string(securityId);
  return account;
}

}  // namespace platform::posix
