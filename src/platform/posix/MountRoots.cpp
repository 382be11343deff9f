// The drive list of Linux: the mount points of the file systems that hold files.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/Files.h"

namespace platform::posix {
namespace {

// /proc/self/mounts writes blanks, tabs, line breaks and backslashes in octal.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// The kernel's views of itself: no user file can live there.
bool IsKernelFileSystem(const std::string& type) {
  static const std::set<std::string> kKernel = {
      "autofs",     "binfmt_misc", "bpf",       "cgroup",   "cgroup2",   "configfs", "debugfs", "devpts",
      "efivarfs",   "fusectl",     "hugetlbfs", "mqueue",   "nsfs",      "proc",     "pstore",  "rpc_pipefs",
      "securityfs", "sysfs",       "tracefs",   "devtmpfs", "selinuxfs", "ramfs"};
  return kKernel.contains(type);
}

}  // namespace

std::vector<std::string> Files::DriveRoots() {
  std::ifstream mounts("/proc/self/mounts");
  std::vector<std::string> roots;
  std::set<std::string> seen;
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    if (IsKernelFileSystem(type)) continue;
    std::string root = Unescape(point);
    // A file system mounted twice at one place is one drive.
    if (seen.insert(root).second) roots.push_back(std::move(root));
  }
  return roots;
}

}  // namespace platform::posix
