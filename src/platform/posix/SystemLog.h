// The Linux system log: RFC 5424 datagrams on the log socket (/dev/log).
#pragma once

#include "platform/EventLog.h"
#include "platform/posix/Descriptor.h"

namespace platform::posix {

/// The environment variable that names another log socket in place of /dev/log (the
/// tests bind one of their own; a system whose log listens elsewhere can use it too).
inline constexpr const char* kLogSocketVariable = "KESTRIX_LOG_SOCKET";

class SystemLog final : public platform::EventLog {
 public:
  /// Sends one datagram, as application "kestrix", facility authpriv. The socket is
  /// connected on the first entry and again after the log went away (a restarted log
  /// daemon). A missing socket, a path that is a file or a FIFO, a log that refuses or
  /// stays full for a second: false, and nothing is printed.
  bool Write(const LogEntry& entry) override;

 private:
  bool Connect();
  Descriptor socket_{-1};
};

}  // namespace platform::posix
