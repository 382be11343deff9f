// One process implementation as the contract tests see it: its services, a fresh
// folder, and a way to start a program that waits until it is ended.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::contract {

class ProcessTarget {
 public:
  virtual ~ProcessTarget() = default;
  virtual Platform& platform() = 0;
  /// A new, empty folder for this test alone, removed afterwards.
  virtual const std::string& Root() const = 0;
  /// The path of a file called `name` in Root().
  virtual std::string At(const std::string& name) const = 0;
  /// Starts, as a child of this program, a program that does nothing until it is
  /// ended, from an executable copied to At(exeName); returns its id, or 0 when it
  /// could not be started. Every program still running is ended with the target.
  virtual uint32_t StartWaiting(const std::string& exeName) = 0;
  /// Waits up to `milliseconds` for a started program to end (and collects it);
  /// true when it has ended.
  virtual bool WaitEnded(uint32_t id, int milliseconds) = 0;
  virtual bool IsNative() const = 0;
  /// True when paths compare ignoring letter case (Windows, the fake).
  virtual bool CaseInsensitivePaths() const = 0;
};

struct ProcessTargetFactory {
  std::string name;
  std::function<std::unique_ptr<ProcessTarget>()> make;
};

inline void PrintTo(const ProcessTargetFactory& factory, std::ostream* out) { *out << factory.name; }

std::unique_ptr<ProcessTarget> MakeFakeProcessTarget();
std::unique_ptr<ProcessTarget> MakeNativeProcessTarget();
/// The fake, then the native implementation of this build.
std::vector<ProcessTargetFactory> AllProcessTargets();

}  // namespace platform::contract
