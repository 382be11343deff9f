// A perfectly timed attacker for the race tests on Linux. The code under test runs in
// a child process traced with ptrace; before the n-th system call that names a
// watched entry, a process of another account exchanges two entries of a folder it
// may write (renameat2 RENAME_EXCHANGE: a file or folder and a link to elsewhere).
// Trying every n, with the exchange lasting or lasting for that one call only, meets
// every window between a check and a use of a name, without depending on how the
// machine schedules two processes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

/// When the entries are exchanged: before the system call number `at` (from 0) of
/// those that name the watched entry; with `oneCall`, exchanged back as soon as that
/// call returns.
struct SwapMoment {
  int at = 0;
  bool oneCall = false;
};

struct RacedRun {
  /// The child ran to its end under the tracer (false: it could not be traced, or died).
  bool completed = false;
  /// The code reached the moment.
  bool reached = false;
  /// The entries were exchanged then (not when one of them was gone by that moment).
  bool swapped = false;
  /// What the code gave back.
  std::string output;
};

namespace race_detail {

// The argument positions of a system call that are paths; none for other calls.
inline std::vector<int> PathArguments(uint64_t nr) {
  switch (nr) {
#ifdef SYS_open
    case SYS_open:
    case SYS_stat:
    case SYS_lstat:
    case SYS_chmod:
    case SYS_chown:
    case SYS_lchown:
    case SYS_unlink:
    case SYS_readlink:
    case SYS_access:
    case SYS_mkdir:
    case SYS_rmdir:
    case SYS_truncate:
    case SYS_creat: return {0};
    case SYS_rename:
    case SYS_link: return {0, 1};
    case SYS_symlink: return {1};
#endif
    case SYS_openat:
    case SYS_newfstatat:
    case SYS_fchmodat:
    case SYS_fchownat:
    case SYS_unlinkat:
    case SYS_readlinkat:
    case SYS_faccessat:
    case SYS_mkdirat:
    case SYS_statx:
    case SYS_utimensat:
    case SYS_mknodat: return {1};
#ifdef SYS_faccessat2
    case SYS_faccessat2: return {1};
#endif
#ifdef SYS_openat2
    case SYS_openat2: return {1};
#endif
#ifdef SYS_fchmodat2
    case SYS_fchmodat2: return {1};
#endif
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat: return {1, 3};
    case SYS_symlinkat: return {2};
    default: return {};
  }
}

// A NUL-ended text of the traced process's memory (at most 4096 bytes).
inline std::string ReadText(pid_t pid, uint64_t address) {
  std::string text;
  char chunk[256];
  while (text.size() < 4096) {
    iovec local{chunk, sizeof chunk};
    iovec remote{reinterpret_cast<void*>(address + text.size()), sizeof chunk};
    const ssize_t got = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (got <= 0) break;
    const std::string_view piece(chunk, static_cast<size_t>(got));
    const size_t nul = piece.find('\0');
    text.append(piece.substr(0, nul));
    if (nul != std::string_view::npos) break;
  }
  return text;
}

// True when `name` is one of the '/'-separated parts of `path`.
inline bool HasComponent(std::string_view path, std::string_view name) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace race_detail

/// The account the attacker runs as when the tests run as root: nobody.
inline constexpr uid_t kAttackerId = 65534;

/// Gives `path` to the attacker's account (when the tests run as root), so that it may
/// rename the entries inside it. True when done or not needed.
inline bool GiveToAttacker(const std::string& path) {
  if (::geteuid() != 0) return true;
  return ::lchown(path.c_str(), kAttackerId, kAttackerId) == 0;
}

/// Another account's process (nobody's when the tests run as root; this account's
/// otherwise) that exchanges two entries whenever it is asked to.
class Attacker {
 public:
  Attacker() {
    int requests[2];
    int answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0) return;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
      ::close(requests[0]);
      ::close(requests[1]);
      return;
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::close(requests[1]);
      ::close(answers[0]);
      (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kAttackerId) != 0 || ::setuid(kAttackerId) != 0))
        ::_exit(126);
      // Each request is two NUL-ended paths; the answer is 1 when they were exchanged.
      std::string buffer;
      char chunk[4096];
      for (ssize_t n; (n = ::read(requests[0], chunk, sizeof chunk)) > 0;) {
        buffer.append(chunk, static_cast<size_t>(n));
        for (;;) {
          const size_t first = buffer.find('\0');
          const size_t second = first == std::string::npos ? first : buffer.find('\0', first + 1);
          if (second == std::string::npos) break;
          const std::string a = buffer.substr(0, first);
          const std::string b = buffer.substr(first + 1, second - first - 1);
          buffer.erase(0, second + 1);
          const char done = ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 1 : 0;
          if (::write(answers[1], &done, 1) != 1) ::_exit(125);
        }
      }
      ::_exit(0);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    requests_ = requests[1];
    answers_ = answers[0];
  }
  ~Attacker() {
    if (requests_ >= 0) ::close(requests_);
    if (answers_ >= 0) ::close(answers_);
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  Attacker(const Attacker&) = delete;
  Attacker& operator=(const Attacker&) = delete;

  /// Exchanges the entries `a` and `b` (renameat2 RENAME_EXCHANGE) with the attacker's
  /// rights; true when they were exchanged.
  bool Exchange(const std::string& a, const std::string& b) {
    if (child_ <= 0) return false;
    const std::string request = a + '\0' + b + '\0';
    if (::write(requests_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return false;
    char done = 0;
    return ::read(answers_, &done, 1) == 1 && done == 1;
  }

 private:
  pid_t child_ = -1;
  int requests_ = -1;
  int answers_ = -1;
};

/// Runs `code` in a traced child process and has `attacker` exchange the entries `a`
/// and `b` at `moment`, counting the system calls with a path argument of which
/// `watched` is one part (the entry's name, or a folder's on the way to others).
/// The child ends with _exit once `code` returns: nothing it leaves in memory counts.
inline RacedRun RunRaced(Attacker& attacker, const std::function<std::string()>& code, const std::string& a,
                         const std::string& b, const std::string& watched, SwapMoment moment) {
  RacedRun run;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  const pid_t child = ::fork();
  if (child < 0) return run;
  if (child == 0) {
    ::close(pipeFds[0]);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ::raise(SIGSTOP);
    const std::string output = code();
    size_t done = 0;
    while (done < output.size()) {
      const ssize_t n = ::write(pipeFds[1], output.data() + done, output.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    ::close(pipeFds[0]);
    return run;
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int seen = 0;
  bool restorePending = false;
  int signal = 0;
  std::string output;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal))) != 0) break;
    signal = 0;
    if (::waitpid(child, &status, 0) != child) break;
    if (WIFEXITED(status)) {
      run.completed = WEXITSTATUS(status) == 0;
      break;
    }
    if (WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0) continue;
    if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
      if (restorePending) (void)attacker.Exchange(a, b);
      restorePending = false;
      continue;
    }
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    bool watchedCall = false;
    for (const int index : race_detail::PathArguments(info.entry.nr)) {
      if (race_detail::HasComponent(race_detail::ReadText(child, info.entry.args[index]), watched)) watchedCall = true;
    }
    if (!watchedCall) continue;
    if (seen++ == moment.at) {
      run.reached = true;
      run.swapped = attacker.Exchange(a, b);
      restorePending = moment.oneCall && run.swapped;
    }
  }
  char chunk[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  // Reaps the child whatever became of the trace.
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  run.output = std::move(output);
  return run;
}

/// Calls `run` with every moment in turn (each call number from 0, the exchange
/// lasting, then for that one call only) until `run` reports that its code did not
/// reach the moment: it made no more watched calls.
inline void ForEachSwapMoment(const std::function<bool(SwapMoment)>& run) {
  for (int at = 0;; ++at) {
    for (const bool oneCall : {false, true}) {
      if (!run(SwapMoment{at, oneCall})) return;
    }
  }
}

}  // namespace testing_support
