// The Windows Application event log, source "Kestrix".
#pragma once

#include "platform/EventLog.h"

namespace platform::win32 {

/// The event source's name; the installer registers it with the program's message
/// table, so that Event Viewer shows each event's text.
inline constexpr const wchar_t* kEventSourceName = L"Kestrix";

class ApplicationEventLog final : public platform::EventLog {
 public:
  ApplicationEventLog() = default;
  ~ApplicationEventLog() override;
  ApplicationEventLog(const ApplicationEventLog&) = delete;
  ApplicationEventLog& operator=(const ApplicationEventLog&) = delete;

  /// ReportEventW with the entry's id, its type (error, warning, information) and its
  /// fields' values as the insertion strings %1, %2… in order. The source is opened on
  /// the first entry; a source that cannot be opened or a log that refuses loses the
  /// entry (false), and nothing is shown.
  bool Write(const LogEntry& entry) override;

 private:
  void* source_ = nullptr;
};

}  // namespace platform::win32
