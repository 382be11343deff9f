// Facts about the running program and the clock, from the W functions.
#include "platform/win32/System.h"

#include <vector>

#include "platform/win32/WidePath.h"

#include <windows.h>

#include <shlobj.h>

namespace platform::win32 {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drops trailing separators, but keeps the one of a drive's root ("C:\"): "C:" alone
// would mean the drive's current folder.
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && IsSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  return folder;
}

std::wstring ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A full buffer means the name was cut short.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

SYSTEMTIME ToSystemTime(const base::DateTime& when) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(when.year);
  st.wMonth = static_cast<WORD>(when.month);
  st.wDay = static_cast<WORD>(when.day);
  st.wHour = static_cast<WORD>(when.hour);
  st.wMinute = static_cast<WORD>(when.minute);
  st.wSecond = static_cast<WORD>(when.second);
  return st;
}

// The result of a *FormatEx or GetLocaleInfoEx call that wrote `length` characters
// including the terminating NUL; none when it failed.
std::optional<std::string> Written(const wchar_t* buffer, int length) {
  if (length <= 0) return std::nullopt;
  return FromWide(std::wstring_view(buffer, static_cast<size_t>(length - 1)));
}

std::optional<std::string> LocaleText(LCTYPE type) {
  wchar_t buffer[128];
  return Written(buffer, GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128));
}

}  // namespace

std::string System::ShortDateText(const base::DateTime& when) {
  const SYSTEMTIME st = ToSystemTime(when);
  wchar_t buffer[128];
  const int length = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 128, nullptr);
  if (auto text = Written(buffer, length)) return *text;
  return platform::System::ShortDateText(when);
}

std::string System::TimeText(const base::DateTime& when) {
  const SYSTEMTIME st = ToSystemTime(when);
  wchar_t buffer[128];
  const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buffer, 128);
  if (auto text = Written(buffer, length)) return *text;
  return platform::System::TimeText(when);
}

std::string System::AbbreviatedDayName(int dayOfWeek) {
  if (dayOfWeek < 0 || dayOfWeek > 6) return {};
  // The locale's day names start on Monday (LOCALE_SABBREVDAYNAME1).
  const LCTYPE type = LOCALE_SABBREVDAYNAME1 + static_cast<LCTYPE>((dayOfWeek + 6) % 7);
  if (auto text = LocaleText(type)) return *text;
  return platform::System::AbbreviatedDayName(dayOfWeek);
}

std::string System::DateSeparator() {
  if (auto text = LocaleText(LOCALE_SDATE)) return *text;
  return platform::System::DateSeparator();
}

std::string System::ApplicationFolder() {
  if (applicationFolder_) return *applicationFolder_;
  const std::wstring path = ExecutablePath();
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return ".";
  const std::wstring own = path.substr(0, separator + 1);
  // Installed under Program Files, which a standard user may not write, the program
  // keeps its data in the machine's data folder, where the installer put it.
  if (GetFileAttributesW((own + L"Signature.ZEQGuard").c_str()) == INVALID_FILE_ATTRIBUTES) {
    wchar_t common[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common))) {
      const std::wstring data = std::wstring(common) + L"\\Kestrix";
      const DWORD found = GetFileAttributesW((data + L"\\Signature.ZEQGuard").c_str());
      if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) == 0) return FromWide(data);
    }
  }
  return WithoutTrailingSeparator(FromWide(own));
}

void System::SetApplicationFolder(std::string folder) {
  applicationFolder_ = WithoutTrailingSeparator(std::move(folder));
}

base::DateTime System::Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return base::DateTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

}  // namespace platform::win32
