// A program and clock under the test's control.
#include "platform/fake/FakeSystem.h"

#include <cstdio>

namespace platform::fake {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, base::DateTime& out) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  out.year = static_cast<int>(yoe + era * 400 + (m <= 2));
  out.month = static_cast<int>(m);
  out.day = static_cast<int>(d);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void FakeSystem::SetApplicationFolder(std::string folder) {
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  while (!folder.empty() && isSeparator(folder.back()) &&
         !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  applicationFolder_ = std::move(folder);
}

std::string FakeSystem::ShortDateText(const base::DateTime& when) {
  if (locale_ == FakeLocale::Iso) return platform::System::ShortDateText(when);
  return std::to_string(when.year) + "/" + std::to_string(when.month) + "/" + std::to_string(when.day);
}

std::string FakeSystem::TimeText(const base::DateTime& when) {
  if (locale_ == FakeLocale::Iso) return platform::System::TimeText(when);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", when.hour, when.minute, when.second);
  return text;
}

std::string FakeSystem::AbbreviatedDayName(int dayOfWeek) {
  if (locale_ == FakeLocale::Iso) return platform::System::AbbreviatedDayName(dayOfWeek);
  static constexpr const char* kNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  return dayOfWeek >= 0 && dayOfWeek < 7 ? kNames[dayOfWeek] : "";
}

void FakeSystem::Advance(int64_t seconds) {
  const int64_t total = DaysFromCivil(now_.year, now_.month, now_.day) * 86400 +
                        now_.hour * 3600 + now_.minute * 60 + now_.second + seconds;
  const int64_t days = FloorDiv(total, 86400);
  const int64_t rest = total - days * 86400;
  CivilFromDays(days, now_);
  now_.hour = static_cast<int>(rest / 3600);
  now_.minute = static_cast<int>(rest / 60 % 60);
  now_.second = static_cast<int>(rest % 60);
}

}  // namespace platform::fake
