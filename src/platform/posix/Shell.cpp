// Starting programs and documents on Linux: a detached child started by path.
#include "platform/posix/Shell.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::posix {
namespace {

base::Error ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT: return base::Error::Runtime(base::errc::FileNotFound);
    case EACCES:
    case EPERM: return base::Error::Runtime(base::errc::PermissionDenied);
    case ENAMETOOLONG: return base::Error::Runtime(base::errc::BadFileNameOrNumber);
    default: return base::Error::Runtime(base::errc::PathFileAccessError);
  }
}

// The Windows command-line rule in its simple form: blanks separate words, double
// quotes group blanks into a word and are dropped.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

// Runs argv[0] as a grandchild, so that it is never our zombie; the exec's failure
// comes back through a pipe that a successful exec closes.
base::Expected<void> SpawnDetached(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return ErrorOfErrno(errno);
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return ErrorOfErrno(error);
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        // A missing working folder does not keep the program from starting.
      }
      ::execv(argv[0], argv.data());
      const int error = errno;
      (void)!::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    if (grandchild < 0) {
      const int error = errno;
      (void)!::write(report[1], &error, sizeof error);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) return ErrorOfErrno(error);
  return {};
}

// The checks StartProgram and RunCaptured share: a full path to an executable file.
base::Expected<void> CheckProgram(std::string_view program) {
  if (program.empty() || program.front() != '/' || program.find('\0') != std::string_view::npos)
    return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  const std::string path(program);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ErrorOfErrno(errno);
  if (!S_ISREG(st.st_mode)) return base::Error::Runtime(base::errc::PathFileAccessError);
  if (::access(path.c_str(), X_OK) != 0) return ErrorOfErrno(errno);
  return {};
}

// True once the child has ended, without reaping it: while it is an unreaped zombie its
// id stays taken, so its process group's id cannot pass to an unrelated group.
bool HasExited(pid_t child) {
  siginfo_t info{};
  int got;
  do {
    got = ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (got < 0 && errno == EINTR);
  return got < 0 || info.si_pid == child;
}

void Reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

base::Expected<void> Shell::StartProgram(std::string_view program, std::string_view arguments) {
  if (auto usable = CheckProgram(program); !usable) return usable.error();
  const std::string path(program);
  std::vector<std::string> args{path};
  for (std::string& word : SplitArguments(arguments)) args.push_back(std::move(word));
  return SpawnDetached(args, {});
}

base::Expected<CapturedOutput> Shell::RunCaptured(std::string_view program, std::string_view arguments,
                                                  size_t keepBytes, uint32_t timeoutMs) {
  if (auto usable = CheckProgram(program); !usable) return usable.error();
  std::vector<std::string> args{std::string(program)};
  for (std::string& word : SplitArguments(arguments)) args.push_back(std::move(word));
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Both ends close on exec; the child gets the write end as its standard output only.
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return ErrorOfErrno(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  // A process group of its own: whatever the program starts can be ended with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // Closed at once: the pipe ends when the program (and whatever it passed the end on
  // to) stops writing, not when we do.
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return ErrorOfErrno(spawned);
  }

  CapturedOutput output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const auto left = [&deadline] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  };
  // The output is whole only once every holder of the write end has closed it: a
  // program that has ended may have left it to a process it started, which can
  // still be writing. So the pipe's end, not the program's, finishes the reading.
  bool open = true;
  int readError = 0;
  char buffer[4096];
  while (open && left() > 0) {
    pollfd watch{pipeEnds[0], POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left(), 1000)));
    if (ready < 0 && errno != EINTR) {
      readError = errno;
      break;
    }
    if (ready <= 0) continue;
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      const size_t room = keepBytes - std::min(keepBytes, output.bytes.size());
      output.bytes.append(buffer, std::min(room, static_cast<size_t>(got)));
      if (static_cast<size_t>(got) > room) output.cut = true;
    } else if (got == 0) {
      open = false;
    } else if (errno != EINTR) {
      readError = errno;
      break;
    }
  }
  ::close(pipeEnds[0]);
  // A program may close its output and run on.
  bool exited = false;
  if (!open) {
    while (!(exited = HasExited(child)) && left() > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left(), 10)));
  }
  output.timedOut = !exited;
  // Whatever is left of the group goes, on time or not: nothing the listing started
  // outlives the capture. The program is reaped only after this; it is ended by its
  // own id too, in case it left the group.
  ::kill(-child, SIGKILL);
  ::kill(child, SIGKILL);
  Reap(child);
  if (readError != 0) return ErrorOfErrno(readError);
  return output;
}

base::Expected<void> Shell::OpenWithShell(std::string_view target, std::string_view workingFolder) {
  if (target.empty() || target.find('\0') != std::string_view::npos)
    return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  const std::string opener = "/usr/bin/xdg-open";
  if (::access(opener.c_str(), X_OK) != 0) return base::Error::Runtime(base::errc::PathFileAccessError);
  return SpawnDetached({opener, std::string(target)}, std::string(workingFolder));
}

void Shell::Beep(uint32_t, uint32_t durationMs) { std::this_thread::sleep_for(std::chrono::milliseconds(durationMs)); }

}  // namespace platform::posix
