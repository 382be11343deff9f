// Failures of the end-to-end driver and the polling waits every step is built on.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace e2e {

using Millis = std::chrono::milliseconds;

/// How long a wait lasts unless the caller says otherwise.
inline constexpr Millis kDefaultTimeout{10000};
/// How long one message to another process may take before its window counts as hung.
inline constexpr Millis kMessageTimeout{5000};
/// Pause between two looks of a polling wait.
inline constexpr Millis kPollInterval{25};

/// Every failure of the driver: a window not found in time, a hung window, an OS call
/// that failed. The message says what was wanted and what was seen instead.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Polls `condition` every kPollInterval until it returns true. Throws DriverError
/// "timed out after N ms waiting for <what>" (followed by `detail()` when given, called
/// once at the failure) when it has not within `timeout`. A DriverError thrown by
/// `condition` itself ends the wait at once.
void WaitUntil(const std::function<bool()>& condition, Millis timeout, std::string_view what,
               const std::function<std::string()>& detail = {});

/// Polls `probe` until it returns a value and returns that value; fails like WaitUntil.
template <class T>
T WaitFor(const std::function<std::optional<T>()>& probe, Millis timeout, std::string_view what,
          const std::function<std::string()>& detail = {}) {
  std::optional<T> found;
  WaitUntil([&] { return (found = probe()).has_value(); }, timeout, what, detail);
  return std::move(*found);
}

/// Lets time pass (for example to show that something did not happen).
void Pause(Millis duration);

/// UTF-16 → UTF-8, for failure messages and test output.
std::string Utf8(std::wstring_view text);
/// UTF-8 → UTF-16.
std::wstring Wide(std::string_view text);

}  // namespace e2e
