// Facts about the machine and the session through the W functions.
#include "platform/win32/Machine.h"

#include <string>
#include <vector>

#include "base/Text.h"
#include "base/win32/OwnedHandle.h"
#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {
namespace {

class MutexClaim final : public InstanceClaim {
 public:
  MutexClaim(HANDLE mutex, bool anotherWasFirst) : mutex_(mutex), anotherWasFirst_(anotherWasFirst) {}
  bool AnotherWasFirst() const override { return anotherWasFirst_; }

 private:
  base::win32::OwnedHandle mutex_;
  bool anotherWasFirst_;
};

}  // namespace

std::string Machine::ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  return FromWide(std::wstring_view(name, size));
}

std::optional<std::string> Machine::EnvironmentVariable(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::wstring wideName = ToWide(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small: n is the size needed, its NUL included.
    if (n >= buffer.size()) {
      buffer.resize(n + 1);
      continue;
    }
    return FromWide(std::wstring_view(buffer.data(), n));
  }
}

std::string Machine::MonthName(int month) {
  if (month < 1 || month > 12) return {};
  wchar_t name[80] = {};
  const int n =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + (month - 1)), name, 80);
  if (n <= 1) return EnglishMonthName(month);
  return FromWide(std::wstring_view(name, static_cast<size_t>(n - 1)));
}

std::unique_ptr<InstanceClaim> Machine::ClaimInstance(std::string_view name) {
  const std::wstring wide = L"Local\\" + ToWide(name);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
  const DWORD error = GetLastError();
  if (!mutex) {
    // Refused access means the mutex exists, made by a holder with other rights.
    return std::make_unique<MutexClaim>(nullptr, error == ERROR_ACCESS_DENIED);
  }
  return std::make_unique<MutexClaim>(mutex, error == ERROR_ALREADY_EXISTS);
}

}  // namespace platform::win32
