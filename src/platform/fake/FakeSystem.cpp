// A program and clock under the test's control.
#include "platform/fake/FakeSystem.h"

#include <cstdio>

#include "base/OleDate.h"

namespace platform::fake {
namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void FakeSystem::SetApplicationFolder(std::string folder) {
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  while (!folder.empty() && isSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == ':')) {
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
  const int64_t total = base::DaysFromCivil(now_.year, now_.month, now_.day) * 86400 + now_.hour * 3600 +
                        now_.minute * 60 + now_.second + seconds;
  const int64_t days = FloorDiv(total, 86400);
  const int64_t rest = total - days * 86400;
  base::CivilFromDays(days, now_.year, now_.month, now_.day);
  now_.hour = static_cast<int>(rest / 3600);
  now_.minute = static_cast<int>(rest / 60 % 60);
  now_.second = static_cast<int>(rest % 60);
}

}  // namespace platform::fake
