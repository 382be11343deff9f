// One platform implementation as the contract tests see it: its services, a fresh
// folder to work in, and the few things a test must arrange with the OS directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace platform::contract {

class Target {
 public:
  virtual ~Target() = default;
  virtual Platform& platform() = 0;
  /// A new, empty folder for this test alone; removed with everything in it when the
  /// target is destroyed.
  virtual const std::string& Root() const = 0;
  /// Makes `link` a symbolic link to the folder `target`; false where this platform
  /// (or this machine's rights) cannot make one.
  virtual bool MakeFolderLink(const std::string& link, const std::string& target) = 0;
  /// Makes `link` a symbolic link to the file `target` (which need not exist); false
  /// where this platform (or this machine's rights) cannot make one.
  virtual bool MakeFileLink(const std::string& link, const std::string& target) = 0;
  /// Holds a file open as another program would, sharing nothing, until the returned
  /// object is released; null where the platform has no such lock.
  virtual std::shared_ptr<void> HoldLocked(const std::string& path) = 0;
  /// True for the implementation that talks to the real OS.
  virtual bool IsNative() const = 0;
  /// Sets (or with none, removes) an environment variable where this implementation
  /// reads it.
  virtual void SetVariable(const std::string& name, const std::optional<std::string>& value) = 0;
  /// A program this implementation can start that ends by itself at once, and its
  /// arguments.
  virtual std::pair<std::string, std::string> HarmlessProgram() = 0;
};

struct TargetFactory {
  std::string name;
  std::function<std::unique_ptr<Target>()> make;
};

/// Test names and failure messages show the implementation's name.
inline void PrintTo(const TargetFactory& factory, std::ostream* out) { *out << factory.name; }

std::unique_ptr<Target> MakeFakeTarget();
/// The native implementation of this build (posix or win32).
std::unique_ptr<Target> MakeNativeTarget();
/// Every implementation this build can run: the fake, then the native one.
std::vector<TargetFactory> AllTargets();

inline std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

/// The run-time error number of a result, or 0 when it succeeded.
template <class T>
int ErrorOf(const base::Expected<T>& result) {
  return result.ok() ? 0 : result.error().number;
}

}  // namespace platform::contract
