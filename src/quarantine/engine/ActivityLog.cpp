// Path pieces and the activity log.
#include "quarantine/engine/ActivityLog.h"

#include "base/Text.h"

namespace quarantine {

std::string PathPiece(std::string_view path, PathPart part, char separator) {
  const size_t last = path.rfind(separator);
  if (part == PathPart::Folder)
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  if (part == PathPart::LastUpToZeq) name = name.substr(0, name.find(".zeq"));
  return std::string(name);
}

std::string LogFilePath(platform::Platform& platform) {
  platform::Files& files = platform.files();
  return platform::JoinPath(files, platform::JoinPath(files, platform.system().ApplicationFolder(), "Log"),
                            "ZEQ_log.txt");
}

base::Expected<void> WriteLog(platform::Platform& platform, std::string_view text) {
  platform::Files& files = platform.files();
  platform::System& system = platform.system();
  // An existing folder is success; any other failure shows in the append below.
  (void)files.CreateFolder(platform::JoinPath(files, system.ApplicationFolder(), "Log"));
  const base::DateTime now = system.Now();
  std::string line = system.ShortDateText(now);
  line += "      ";
  line += system.TimeText(now);
  line += "      ";
  line += text;
  line += "\r\n";
  const std::string bytes = base::text::Utf8ToCp936Replacing(line);
  return files.Append(LogFilePath(platform),
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace quarantine
