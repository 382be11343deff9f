// Waiting children that bring this Linux machine up to a number of processes.
#include "Sleepers.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace bench {

size_t RunningProcesses() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // all_of is true for an empty name, hence the first test; requiring digits leaves out entries
    // such as self.
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) ++count;
  }
  return count;
}

std::vector<pid_t> StartSleepers(size_t count) {
  std::vector<pid_t> children;
  for (size_t i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
      // Reached only when execl fails; without it the child would carry on with this loop and fork
      // too.
      _exit(127);
    }
    // A failed fork's -1 must stay out: EndAll would pass it to kill, which then signals every
    // process it may.
    if (child > 0) children.push_back(child);
  }
  return children;
}

void EndAll(std::vector<pid_t>& children) {
  for (pid_t child : children) kill(child, SIGKILL);
  // Until collected, killed children stay in /proc and RunningProcesses counts them.
  for (pid_t child : children) waitpid(child, nullptr, 0);
  children.clear();
}

}  // namespace bench
