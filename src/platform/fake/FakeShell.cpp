// Program starts, documents and beeps recorded in memory.
#include "platform/fake/FakeShell.h"

namespace platform::fake {
namespace {

bool IsFullPath(std::string_view path) {
  return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

base::Expected<void> FakeShell::StartProgram(std::string_view program, std::string_view arguments) {
  if (!IsFullPath(program)) return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  if (!files_->Exists(program)) return base::Error::Runtime(base::errc::FileNotFound);
  if (files_->IsDirectory(program)) return base::Error::Runtime(base::errc::PathFileAccessError);
  starts.push_back({std::string(program), std::string(arguments)});
  return {};
}

base::Expected<CapturedOutput> FakeShell::RunCaptured(std::string_view program, std::string_view arguments,
                                                      size_t keepBytes, uint32_t timeoutMs) {
  if (auto started = StartProgram(program, arguments); !started) return started.error();
  captures.push_back({std::string(program), std::string(arguments), keepBytes, timeoutMs});
  const auto printed = outputs_.find(std::string(program));
  if (printed == outputs_.end()) return CapturedOutput{};
  CapturedOutput output;
  output.bytes = printed->second.text.substr(0, keepBytes);
  output.cut = printed->second.text.size() > keepBytes;
  output.timedOut = printed->second.hangs;
  return output;
}

base::Expected<void> FakeShell::OpenWithShell(std::string_view target, std::string_view workingFolder) {
  if (target.empty()) return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  if (openFailure_ != 0) return base::Error::Runtime(openFailure_);
  opened.push_back({std::string(target), std::string(workingFolder)});
  return {};
}

}  // namespace platform::fake
