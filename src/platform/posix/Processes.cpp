// Processes from /proc, ended with SIGKILL.
#include "platform/posix/Processes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

namespace platform::posix {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

std::string ProcPath(uint32_t id, const char* leaf) { return "/proc/" + std::to_string(id) + "/" + leaf; }

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

std::string BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The kernel marks the link of an executable that was deleted or replaced.
std::string WithoutDeletedMark(std::string path) {
  constexpr std::string_view kMark = " (deleted)";
  if (path.size() > kMark.size() && path.compare(path.size() - kMark.size(), kMark.size(), kMark) == 0) {
    path.resize(path.size() - kMark.size());
  }
  return path;
}

Expected<std::string> ReadExeLink(uint32_t id) {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    const ssize_t n = ::readlink(ProcPath(id, "exe").c_str(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == ENOENT || errno == ESRCH) {
        // A kernel thread has no executable; a process that is gone has no folder.
        return Error::Runtime(::access(ProcPath(id, "").c_str(), F_OK) == 0 ? errc::PathFileAccessError
                                                                            : errc::FileNotFound);
      }
      if (errno == EACCES || errno == EPERM) return Error::Runtime(errc::PermissionDenied);
      return Error::Runtime(errc::PathFileAccessError);
    }
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return WithoutDeletedMark(std::move(buffer));
    }
    buffer.resize(buffer.size() * 2);
  }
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

struct StatFields {
  std::string comm;
  char state = '?';
  uint32_t parentId = 0;
  long priority = 0;
  long nice = 0;
  uint32_t threadCount = 0;
};

std::optional<StatFields> ReadStat(uint32_t id) {
  const auto content = ReadSmallFile(ProcPath(id, "stat"));
  if (!content) return std::nullopt;
  // The short name sits in parentheses and may itself hold blanks and parentheses.
  const size_t open = content->find('(');
  const size_t close = content->rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  StatFields fields;
  fields.comm = content->substr(open + 1, close - open - 1);
  // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt
  // cmajflt utime stime cutime cstime priority nice num_threads ...
  const char* cursor = content->c_str() + close + 1;
  char state = '?';
  long long values[17] = {};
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
  return fields;
}

std::string ExeNameOf(uint32_t id, const std::string& comm) {
  if (auto link = ReadExeLink(id)) return BaseName(*link);
  // Another user's process: its command line is readable where its exe link is not.
  if (auto cmdline = ReadSmallFile(ProcPath(id, "cmdline")); cmdline && !cmdline->empty()) {
    const std::string first = cmdline->substr(0, cmdline->find('\0'));
    if (!first.empty()) return BaseName(first);
  }
  return comm;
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

}  // namespace

Expected<std::vector<ProcessEntry>> Processes::Snapshot() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return Error::Runtime(errc::PathFileAccessError);
  std::vector<ProcessEntry> entries;
  while (const dirent* item = ::readdir(proc)) {
    const auto id = ParseId(item->d_name);
    if (!id) continue;
    // A process that ends meanwhile has no stat any more and is simply not listed.
    const auto stat = ReadStat(*id);
    if (!stat || stat->state == 'Z' || stat->state == 'X' || stat->state == 'x') continue;
    entries.push_back(ProcessEntry{*id, stat->parentId, stat->threadCount, BasePriorityOf(stat->priority, stat->nice),
                                   ExeNameOf(*id, stat->comm)});
  }
  ::closedir(proc);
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
  // it has let go of its memory and files.
  for (int waited = 0; waited < 5000; ++waited) {
    const auto stat = ReadStat(id);
    if (!stat || stat->state == 'Z' || stat->state == 'X' || stat->state == 'x') break;
    ::usleep(1000);
  }
  return {};
}

uint32_t Processes::CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

}  // namespace platform::posix
