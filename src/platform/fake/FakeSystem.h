// A program and clock under the test's control.
#pragma once

#include <cstdint>

#include "platform/System.h"

namespace platform::fake {

/// The date and time forms of the fake machine's locale.
enum class FakeLocale {
  /// A Simplified Chinese Windows: short date 2024/1/15, time 9:30:00, weekdays 周一….
  ZhCn,
  /// The forms the Linux build uses: 2024-01-15, 09:30:00, Mon….
  Iso,
};

/// ApplicationFolder starts as "C:\Kestrix"; the clock stands still at
/// 2024-01-15 09:30:00 until SetNow or Advance moves it; the locale is ZhCn until
/// SetLocale changes it.
class FakeSystem final : public platform::System {
 public:
  std::string ApplicationFolder() override { return applicationFolder_; }
  /// Trailing separators are dropped, except the one of a drive's root ("D:\").
  void SetApplicationFolder(std::string folder) override;
  base::DateTime Now() override { return now_; }
  std::string ShortDateText(const base::DateTime& when) override;
  std::string TimeText(const base::DateTime& when) override;
  std::string AbbreviatedDayName(int dayOfWeek) override;
  std::string DateSeparator() override { return "/"; }

  void SetLocale(FakeLocale locale) { locale_ = locale; }

  void SetNow(const base::DateTime& now) { now_ = now; }
  /// Moves the clock by whole seconds (negative goes back), across days, months and years.
  void Advance(int64_t seconds);

 private:
  std::string applicationFolder_ = "C:\\Kestrix";
  base::DateTime now_{2024, 1, 15, 9, 30, 0};
  FakeLocale locale_ = FakeLocale::ZhCn;
};

}  // namespace platform::fake
