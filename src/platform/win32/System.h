// Facts about the running program and the clock, from Windows.
#pragma once

#include <optional>

#include "platform/System.h"

namespace platform::win32 {

class System final : public platform::System {
 public:
  /// The folder of the executable (GetModuleFileNameW) unless set; when that holds no
  /// signature database and the machine's data folder (CSIDL_COMMON_APPDATA) has one
  /// in "Kestrix", that folder: the installed program's data.
  std::string ApplicationFolder() override;
  void SetApplicationFolder(std::string folder) override;
  /// The local time from GetLocalTime.
  base::DateTime Now() override;
  /// GetDateFormatEx / GetTimeFormatEx / GetLocaleInfoEx with the user's locale.
  std::string ShortDateText(const base::DateTime& when) override;
  std::string TimeText(const base::DateTime& when) override;
  std::string AbbreviatedDayName(int dayOfWeek) override;
  std::string DateSeparator() override;

 private:
  std::optional<std::string> applicationFolder_;
};

}  // namespace platform::win32
