// Facts about the running program and the clock, from Linux.
#pragma once

#include <optional>

#include "platform/System.h"

namespace platform::posix {

class System final : public platform::System {
 public:
  /// The folder of /proc/self/exe unless set; the current folder when neither is known.
  /// An installed tool (no database beside it, one in <prefix>/share/kestrix) uses the
  /// user's data folder instead, $XDG_DATA_HOME/kestrix or ~/.local/share/kestrix.
  std::string ApplicationFolder() override;
  void SetApplicationFolder(std::string folder) override;
  /// The local time from localtime_r (the TZ rules of the process).
  base::DateTime Now() override;

 private:
  std::optional<std::string> applicationFolder_;
};

}  // namespace platform::posix
