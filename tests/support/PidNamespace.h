// A process that ignores SIGKILL, for the tests of "ended": a pid namespace's first
// process ignores SIGKILL sent from inside its namespace, and kill() says nothing of it.
#pragma once

#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

/// The exit code RunInPidNamespace gives when no namespace could be made here.
inline constexpr int kNoPidNamespace = 77;

/// Runs `inside` as the second process of a new pid namespace (and user and mount
/// namespaces, so that no privilege is needed where the system allows them), with
/// /proc mounted for it; the first process, pid 1 there, runs `firstProgram` with the
/// argument "60" (sleep(1) by default). Gives what `inside` returns (0 to 76),
/// kNoPidNamespace when the namespace or its /proc could not be made, or 78 when the
/// runner failed. `inside` runs in a child process.
inline int RunInPidNamespace(const std::function<int()>& inside, const char* firstProgram = "/bin/sleep") {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  // Closed on exec: only the second process holds the end it writes to.
  int result[2];
  if (::pipe2(result, O_CLOEXEC) != 0) return 78;
  const pid_t runner = ::fork();
  if (runner == 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(kNoPidNamespace);
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    const pid_t first = ::fork();
    if (first == 0) {
      const pid_t second = ::fork();
      if (second == 0) {
        char code = kNoPidNamespace;
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("proc", "/proc", "proc", 0, nullptr) == 0) {
          code = static_cast<char>(inside());
        }
        (void)::write(result[1], &code, 1);
        ::_exit(0);
      }
      ::execl(firstProgram, firstProgram, "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(result[1]);
    char code = 78;
    if (first < 0 || ::read(result[0], &code, 1) != 1) code = 78;
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ::_exit(code);
  }
  ::close(result[0]);
  ::close(result[1]);
  if (runner < 0) return 78;
  int status = 0;
  if (::waitpid(runner, &status, 0) != runner || !WIFEXITED(status)) return 78;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
