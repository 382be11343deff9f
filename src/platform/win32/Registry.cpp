// The registry through the W functions.
#include "platform/win32/Registry.h"

#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

// These are the system's predefined handles, so they are passed straight to the open, create and
// delete calls and need no closing.
HKEY RootOf(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot: return HKEY_CLASSES_ROOT;
    case Hive::CurrentUser: return HKEY_CURRENT_USER;
    case Hive::LocalMachine: return HKEY_LOCAL_MACHINE;
    case Hive::Users: return HKEY_USERS;
  }
  // Reached only by a value outside the four cases; ViewOf adds no view flag for such a value
  // either.
  return HKEY_CURRENT_USER;
}

// The 32-bit program on 64-bit Windows would otherwise see the redirected copies
// (Wow6432Node), leaving the settings the system runs by unrepaired. 32-bit Windows
// ignores the flag.
REGSAM ViewOf(Hive hive) { return hive == Hive::LocalMachine || hive == Hive::ClassesRoot ? KEY_WOW64_64KEY : 0; }

// The system call reads the path up to its first NUL, so "Software\0X" would silently act on
// "Software"; such text is refused here, as is invalid UTF-8. Trailing backslashes go, so
// "Software\\" and "Software" name the same key, and a path of backslashes alone becomes empty,
// which DeleteKey checks for.
Expected<std::wstring> WidePathOf(std::string_view path) {
  if (!base::text::IsValidUtf8(path) || path.find('\0') != std::string_view::npos) {
    return Error::Runtime(errc::BadFileNameOrNumber);
  }
  std::wstring wide = ToWide(path);
  while (!wide.empty() && wide.back() == L'\\') wide.pop_back();
  return wide;
}

// Unlike a path, a value name keeps its trailing backslashes, since they are legal characters
// there. An empty name passes and means the key's default value.
Expected<std::wstring> WideNameOf(std::string_view name) {
  if (!base::text::IsValidUtf8(name) || name.find('\0') != std::string_view::npos) {
    return Error::Runtime(errc::BadFileNameOrNumber);
  }
  return ToWide(name);
}

// The order of tests doesn't matter, but the last line catches every other code, even
// ERROR_SUCCESS, which QueryValue can hand over when its attempts run out.
Error FromStatus(LSTATUS status) {
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) return Error::Runtime(errc::FileNotFound);
  if (status == ERROR_ACCESS_DENIED) return Error::Runtime(errc::PermissionDenied);
  if (status == ERROR_INVALID_NAME || status == ERROR_BAD_PATHNAME) return Error::Runtime(errc::BadFileNameOrNumber);
  return Error::Runtime(errc::PathFileAccessError);
}

// Owns one open key handle from construction to destruction. What its methods may do was fixed by
// the rights requested when the handle was opened.
class Key final : public RegistryKey {
 public:
  explicit Key(HKEY key) : key_(key) {}
  ~Key() override { RegCloseKey(key_); }
  // A copy would close the same handle a second time.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  Expected<RegistryValue> QueryValue(std::string_view name) override {
    auto wide = WideNameOf(name);
    if (!wide) return wide.error();
    RegistryValue value;
    DWORD type = 0;
    DWORD size = 0;
    // With no data buffer this call only reports the type and the size in bytes.
    LSTATUS status = RegQueryValueExW(key_, wide->c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls: ask again with the new size.
    for (int attempt = 0; status == ERROR_SUCCESS && attempt < 8; ++attempt) {
      value.data.resize(size);
      // Goes in as the buffer's size and comes back as the bytes written, or as the bytes needed
      // if the buffer was too small.
      DWORD got = size;
      status =
          RegQueryValueExW(key_, wide->c_str(), nullptr, &type, value.data.empty() ? nullptr : value.data.data(), &got);
      if (status == ERROR_MORE_DATA) {
        // If the first call said 10 bytes and the value has since grown to 24, got is now 24 and
        // the next round allocates that. The status is reset because the loop runs only while it
        // is ERROR_SUCCESS.
        size = got;
        status = ERROR_SUCCESS;
        continue;
      }
      if (status != ERROR_SUCCESS) break;
      // The value may also have shrunk since it was measured, so the unused tail is cut off.
      value.data.resize(got);
      value.type = type;
      return value;
    }
    // After eight rounds that were all too small the status is ERROR_SUCCESS, which FromStatus
    // turns into PathFileAccessError.
    return FromStatus(status);
  }

  Expected<void> SetValue(std::string_view name, const RegistryValue& value) override {
    auto wide = WideNameOf(name);
    if (!wide) return wide.error();
    // The bytes are stored as given: a string type must already carry its UTF-16 text and
    // terminating NUL. On a key opened without ReadWrite this ends in PermissionDenied.
    const LSTATUS status =
        RegSetValueExW(key_, wide->c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) return FromStatus(status);
    return {};
  }

  Expected<void> DeleteValue(std::string_view name) override {
    auto wide = WideNameOf(name);
    if (!wide) return wide.error();
    // Deleting a value that doesn't exist is reported as FileNotFound, not as success.
    const LSTATUS status = RegDeleteValueW(key_, wide->c_str());
    if (status != ERROR_SUCCESS) return FromStatus(status);
    return {};
  }

 private:
  HKEY key_;
};

}  // namespace

Expected<std::unique_ptr<RegistryKey>> Registry::OpenKey(Hive hive, std::string_view path, KeyAccess access) {
  auto wide = WidePathOf(path);
  if (!wide) return wide.error();
  // Both sets cover values only; neither allows listing or creating subkeys through the handle.
  const REGSAM rights = access == KeyAccess::ReadWrite ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_QUERY_VALUE;
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(RootOf(hive), wide->c_str(), 0, rights | ViewOf(hive), &key);
  if (status != ERROR_SUCCESS) return FromStatus(status);
  // From here the Key closes the handle; on the failure path above none was opened.
  return std::unique_ptr<RegistryKey>(std::make_unique<Key>(key));
}

Expected<std::unique_ptr<RegistryKey>> Registry::CreateKey(Hive hive, std::string_view path) {
  auto wide = WidePathOf(path);
  if (!wide) return wide.error();
  HKEY key = nullptr;
  // Opens the key if it already exists and creates missing parents along the path; the caller
  // isn't told which happened.
  const LSTATUS status = RegCreateKeyExW(RootOf(hive), wide->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_QUERY_VALUE | KEY_SET_VALUE | ViewOf(hive), nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return FromStatus(status);
  return std::unique_ptr<RegistryKey>(std::make_unique<Key>(key));
}

Expected<void> Registry::DeleteKey(Hive hive, std::string_view path) {
  auto wide = WidePathOf(path);
  if (!wide) return wide.error();
  // An empty path would name the hive's root itself.
  if (wide->empty()) return Error::Runtime(errc::PathFileAccessError);
  const LSTATUS status = RegDeleteKeyExW(RootOf(hive), wide->c_str(), ViewOf(hive), 0);
  if (status == ERROR_SUCCESS) return {};
  if (status == ERROR_ACCESS_DENIED) {
    HKEY key = nullptr;
    // This second look only refines the error. If the key can't be opened or counted, the original
    // status stands and becomes PermissionDenied.
    if (RegOpenKeyExW(RootOf(hive), wide->c_str(), 0, KEY_QUERY_VALUE | ViewOf(hive), &key) == ERROR_SUCCESS) {
      DWORD subkeys = 0;
      const LSTATUS counted = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr);
      RegCloseKey(key);
      // The system refuses to delete a key with subkeys as "access denied" even to
      // an administrator: that is no refusal of rights.
      if (counted == ERROR_SUCCESS && subkeys > 0) return Error::Runtime(errc::PathFileAccessError);
    }
  }
  return FromStatus(status);
}

}  // namespace platform::win32
