// Entry point of kestrix-cli: arguments to UTF-8, then the tool.
#include <string>
#include <vector>

#include "base/Text.h"
#include "cli/Cli.h"

#ifdef _WIN32
// wmain: the arguments arrive as UTF-16, so names outside the ANSI code page survive.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    args.push_back(
        base::text::Utf16ToUtf8Lossy(std::u16string_view(reinterpret_cast<const char16_t*>(arg.data()), arg.size())));
  }
#else
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#endif
  auto platform = platform::CreateNativePlatform();
  auto console = platform::CreateNativeConsole();
  return cli::RunCli(args, *platform, *console);
}
