// A console that keeps what a command writes, for the CLI's tests.
#pragma once

#include <string>
#include <string_view>

#include "platform/Console.h"

namespace cli::testing {

class CaptureConsole final : public platform::Console {
 public:
  void Out(std::string_view text) override { out += text; }
  void Err(std::string_view text) override { err += text; }
  std::string out;
  std::string err;
};

}  // namespace cli::testing
