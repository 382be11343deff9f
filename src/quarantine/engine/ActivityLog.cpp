// The activity log.
#include "quarantine/engine/ActivityLog.h"

#include "base/Text.h"

namespace quarantine {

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
