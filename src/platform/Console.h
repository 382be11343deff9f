// Text output of a console program: UTF-8 in, the console's own form out.
#pragma once

#include <memory>
#include <string_view>

namespace platform {

class Console {
 public:
  virtual ~Console() = default;
  /// Writes UTF-8 text to standard output. On a Windows console it is shown as
  /// UTF-16; redirected, it is written as UTF-8 bytes.
  virtual void Out(std::string_view text) = 0;
  /// The same for standard error.
  virtual void Err(std::string_view text) = 0;
};

/// The process's own standard output and error.
std::unique_ptr<Console> CreateNativeConsole();

}  // namespace platform
