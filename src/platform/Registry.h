// The registry: keys by hive and path, and their typed values, with Windows semantics
// on every platform (Linux keeps a store in memory that stands in for it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"

namespace platform {

/// The predefined root keys the program reaches.
enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };

/// Value types, with the numbers the registry gives them.
namespace regtype {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t String = 1;
inline constexpr uint32_t ExpandString = 2;
inline constexpr uint32_t Binary = 3;
inline constexpr uint32_t Dword = 4;
inline constexpr uint32_t MultiString = 7;
}  // namespace regtype

/// A value as the registry holds it: its type and its bytes. Texts are UTF-16LE, as
/// Windows stores them whichever function wrote them.
struct RegistryValue {
  uint32_t type = regtype::None;
  std::vector<uint8_t> data;
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

/// A REG_SZ value holding `utf8` followed by its terminating NUL.
RegistryValue StringValue(std::string_view utf8);
/// A REG_DWORD value: 4 bytes, least significant first.
RegistryValue DwordValue(uint32_t number);
/// The text of a REG_SZ or REG_EXPAND_SZ value, up to its first NUL (the whole data
/// when it holds none; an odd last byte is dropped); none for other types.
std::optional<std::string> TextOf(const RegistryValue& value);
/// The number of a REG_DWORD value of exactly 4 bytes; none otherwise.
std::optional<uint32_t> DwordOf(const RegistryValue& value);

/// What a key is opened for.
enum class KeyAccess { Read, ReadWrite };

/// Failures are base::Error values: 53 for a key or value that does not exist, 70 when
/// the system refuses access (no administrator rights), 75 for a key that still has
/// subkeys (it is never deleted with them) and for any other failure, 52 for a path or
/// name the registry cannot hold.
class RegistryKey {
 public:
  /// Closes the key.
  virtual ~RegistryKey() = default;
  /// The value `name` ("" for the key's default value).
  virtual base::Expected<RegistryValue> QueryValue(std::string_view name) = 0;
  /// Stores `value` under `name`, replacing what was there; needs a key opened for
  /// writing (else 70).
  virtual base::Expected<void> SetValue(std::string_view name, const RegistryValue& value) = 0;
  /// Removes the value `name`; a missing value is 53.
  virtual base::Expected<void> DeleteValue(std::string_view name) = 0;
};

/// Paths are relative to the hive, names separated by '\\', compared without case; a
/// trailing '\\' is allowed ("Control Panel\Desktop\"). The empty path is the hive
/// itself. HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are reached in the 64-bit view
/// on 64-bit Windows even from the 32-bit program, so that it repairs the settings
/// the system runs by.
class Registry {
 public:
  virtual ~Registry() = default;
  /// Opens an existing key: 53 when it is missing, 70 when the access is refused
  /// (writing into HKEY_LOCAL_MACHINE without administrator rights).
  virtual base::Expected<std::unique_ptr<RegistryKey>> OpenKey(Hive hive, std::string_view path, KeyAccess access) = 0;
  /// Opens a key for reading and writing, creating it and every missing key above it.
  virtual base::Expected<std::unique_ptr<RegistryKey>> CreateKey(Hive hive, std::string_view path) = 0;
  /// Deletes a key that has no subkeys: 53 when it is missing, 75 when it has subkeys
  /// (key and subkeys stay), 70 when refused.
  virtual base::Expected<void> DeleteKey(Hive hive, std::string_view path) = 0;
  /// True where the keys are the settings the system runs by (Windows, and the fake
  /// that stands for it in tests); false for a stand-in store where changing them
  /// mends nothing (Linux).
  virtual bool HoldsSystemSettings() const = 0;
};

/// A registry with no keys, where every operation fails (75).
Registry& UnavailableRegistry();

/// "HKLM\SOFTWARE\…" style names for messages and journals: HKCR, HKCU, HKLM, HKU.
std::string_view HiveAbbreviation(Hive hive);

}  // namespace platform
