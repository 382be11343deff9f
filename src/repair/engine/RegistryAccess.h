// cRegistry: the five registry operations the repair and the tweaks are made of, by
// hive, key path and value name, each telling what it did.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Registry.h"

namespace repair {

using platform::Hive;

/// What one registry operation did.
enum class StepOutcome {
  Done,       ///< written or deleted
  Unchanged,  ///< nothing to do: the value to write already holds exactly that
  Absent,     ///< nothing to do: the key or value to delete was not there, or the step
              ///< names an account under HKEY_USERS whose hive is not loaded
  Kept,       ///< a key to delete stays, for a reason other than rights: it still
              ///< has subkeys, which the system never deletes with it
  Refused,    ///< the system refused access (no administrator rights)
  Failed,     ///< any other failure
};

/// Holds no state of its own: every operation opens the key it needs and closes it
/// before returning. Each one reads before it changes anything and asks for write
/// access only when there is a change to make, so that a standard user, who may read
/// but not write the machine's keys, is refused only for a change that is needed.
class cRegistry {
 public:
  explicit cRegistry(platform::Registry& registry) : registry_(registry) {}

  /// Deletes the key when it has no subkeys (else Kept); a missing key is Absent.
  StepOutcome DeleteKey(Hive hKey, std::string_view strPath);
  /// Deletes one value of an existing key; creates nothing. A missing key or value is
  /// Absent, found by reading, before the key is opened for writing.
  StepOutcome DeleteValue(Hive hKey, std::string_view strPath, std::string_view strValue);
  /// Writes `strData` as REG_SZ with its terminating NUL, creating the key and every
  /// missing key above it; Unchanged, without a write, when the value already holds
  /// exactly that type and data.
  StepOutcome SaveSettingString(Hive hKey, std::string_view strPath, std::string_view strValue,
                                std::string_view strData);
  /// Writes `lData` as REG_DWORD, creating keys and leaving an equal value as
  /// SaveSettingString does.
  StepOutcome SaveSettingLong(Hive hKey, std::string_view strPath, std::string_view strValue, int32_t lData);
  /// The stored REG_DWORD as a signed number; `Default` when the key or value is
  /// missing, unreadable or of another type (a text "1" gives `Default`).
  int32_t GetSettingLong(Hive hKey, std::string_view strPath, std::string_view strValue, int32_t Default);

 private:
  /// Writes one value, creating its key; the outcome of the first step that failed.
  StepOutcome Write(Hive hive, std::string_view path, std::string_view name, const platform::RegistryValue& value);
  /// The value as stored, read through a key opened for reading only; the error of the
  /// open or the query otherwise.
  base::Expected<platform::RegistryValue> Read(Hive hive, std::string_view path, std::string_view name);

  platform::Registry& registry_;
};

/// The outcome a failure of the registry stands for: not found is Absent, access
/// denied Refused, the rest Failed.
StepOutcome OutcomeOf(const base::Error& error);

}  // namespace repair
