// The activity log.
#pragma once

#include <string>
#include <string_view>

#include "base/Error.h"
#include "platform/Platform.h"

namespace quarantine {

/// The log file: ApplicationFolder, "Log", "ZEQ_log.txt".
std::string LogFilePath(platform::Platform& platform);

/// Appends one line to the log: the system's short date, six blanks, its time form, six
/// blanks, `text`, CR LF, in code page 936 (a character the code page cannot hold
/// becomes '?'). The Log folder is created when missing. A failure (a read-only or
/// locked file, a full disk) loses the entry; the Error says why, and callers go on.
base::Expected<void> WriteLog(platform::Platform& platform, std::string_view text);

}  // namespace quarantine
