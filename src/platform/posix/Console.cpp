// Standard output and error on Linux: UTF-8 bytes as they are.
#include "platform/Console.h"

#include <cstdio>

namespace platform::posix {
namespace {

class StdConsole final : public Console {
 public:
  void Out(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
  void Err(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
};

}  // namespace
}  // namespace platform::posix

std::unique_ptr<platform::Console> platform::CreateNativeConsole() { return std::make_unique<posix::StdConsole>(); }
