// Facts about the machine and the session on Linux.
#include "platform/posix/Machine.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/Text.h"

extern char** environ;

namespace platform::posix {
namespace {

class FileClaim final : public InstanceClaim {
 public:
  FileClaim(int fd, std::string path, bool anotherWasFirst)
      : fd_(fd), path_(std::move(path)), anotherWasFirst_(anotherWasFirst) {}
  ~FileClaim() override {
    if (fd_ < 0) return;
    // The holder removes the file so that claims leave nothing behind; unlinking
    // before the lock goes keeps a newcomer from locking the old file meanwhile.
    ::unlink(path_.c_str());
    ::close(fd_);
  }
  bool AnotherWasFirst() const override { return anotherWasFirst_; }

 private:
  int fd_;
  std::string path_;
  bool anotherWasFirst_;
};

// Keeps the claim's file name to letters, digits, '.', '-' and '_'.
std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out;
}

}  // namespace

std::string Machine::ComputerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::optional<std::string> Machine::EnvironmentVariable(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string exact(name);
  if (const char* value = std::getenv(exact.c_str())) return std::string(value);
  const std::string wanted = base::text::AsciiLower(name);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    if (base::text::AsciiLower(text.substr(0, equals)) == wanted) return std::string(text.substr(equals + 1));
  }
  return std::nullopt;
}

std::unique_ptr<InstanceClaim> Machine::ClaimInstance(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime != nullptr && *runtime != '\0' ? runtime : "/tmp";
  const std::string path = folder + "/" + SafeFileName(name) + "." + std::to_string(::getuid()) + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::make_unique<FileClaim>(-1, std::string(), false);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return std::make_unique<FileClaim>(-1, std::string(), held);
  }
  return std::make_unique<FileClaim>(fd, path, false);
}

}  // namespace platform::posix
