// Polling waits with timeouts, and the text conversions used in failure messages.
#include "Wait.h"

#include <thread>

#include <windows.h>

namespace e2e {

void WaitUntil(const std::function<bool()>& condition, Millis timeout, std::string_view what,
               const std::function<std::string()>& detail) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  std::string message = "timed out after " + std::to_string(timeout.count()) + " ms waiting for " + std::string(what);
  if (detail) message += "; " + detail();
  throw DriverError(message);
}

void Pause(Millis duration) { std::this_thread::sleep_for(duration); }

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace e2e
