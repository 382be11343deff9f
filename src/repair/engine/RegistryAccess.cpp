// cRegistry: the five registry operations of the repair and the tweaks.
#include "repair/engine/RegistryAccess.h"

namespace repair {

namespace errc = base::errc;

StepOutcome OutcomeOf(const base::Error& error) {
  if (error.number == errc::FileNotFound) return StepOutcome::Absent;
  if (error.number == errc::PermissionDenied) return StepOutcome::Refused;
  return StepOutcome::Failed;
}

base::Expected<platform::RegistryValue> cRegistry::Read(Hive hive, std::string_view path, std::string_view name) {
  auto key = registry_.OpenKey(hive, path, platform::KeyAccess::Read);
  if (!key) return key.error();
  return (*key)->QueryValue(name);
}

StepOutcome cRegistry::DeleteKey(Hive hKey, std::string_view strPath) {
  // A key that is not there needs no delete, which the system might refuse first.
  if (auto present = registry_.OpenKey(hKey, strPath, platform::KeyAccess::Read);
      !present && present.error().number == errc::FileNotFound) {
    return StepOutcome::Absent;
  }
  auto deleted = registry_.DeleteKey(hKey, strPath);
  if (deleted) return StepOutcome::Done;
  // The system never deletes a key with its subkeys; the key staying is no failure.
  if (deleted.error().number == errc::PathFileAccessError) return StepOutcome::Kept;
  return OutcomeOf(deleted.error());
}

StepOutcome cRegistry::DeleteValue(Hive hKey, std::string_view strPath, std::string_view strValue) {
  // Opening for writing is refused to a standard user whether or not the value is
  // there: read first, and ask for write access only for a value to delete.
  if (auto present = Read(hKey, strPath, strValue); !present && present.error().number == errc::FileNotFound) {
    return StepOutcome::Absent;
  }
  auto key = registry_.OpenKey(hKey, strPath, platform::KeyAccess::ReadWrite);
  if (!key) return OutcomeOf(key.error());
  auto deleted = (*key)->DeleteValue(strValue);
  return deleted ? StepOutcome::Done : OutcomeOf(deleted.error());
}

StepOutcome cRegistry::Write(Hive hive, std::string_view path, std::string_view name,
                             const platform::RegistryValue& value) {
  if (hive == Hive::Users) {
    // HKEY_USERS holds only the hives of accounts that are loaded: a step for another
    // account has nothing to mend, and must not make a key that looks like a profile.
    const std::string_view account = path.substr(0, path.find('\\'));
    auto loaded = registry_.OpenKey(hive, account, platform::KeyAccess::Read);
    if (!loaded) return OutcomeOf(loaded.error());
  }
  if (auto stored = Read(hive, path, name); stored && *stored == value) return StepOutcome::Unchanged;
  auto key = registry_.CreateKey(hive, path);
  if (!key) return OutcomeOf(key.error());
  auto written = (*key)->SetValue(name, value);
  return written ? StepOutcome::Done : OutcomeOf(written.error());
}

StepOutcome cRegistry::SaveSettingString(Hive hKey, std::string_view strPath, std::string_view strValue,
                                         std::string_view strData) {
  return Write(hKey, strPath, strValue, platform::StringValue(strData));
}

StepOutcome cRegistry::SaveSettingLong(Hive hKey, std::string_view strPath, std::string_view strValue, int32_t lData) {
  return Write(hKey, strPath, strValue, platform::DwordValue(static_cast<uint32_t>(lData)));
}

int32_t cRegistry::GetSettingLong(Hive hKey, std::string_view strPath, std::string_view strValue, int32_t Default) {
  auto key = registry_.OpenKey(hKey, strPath, platform::KeyAccess::Read);
  if (!key) return Default;
  auto value = (*key)->QueryValue(strValue);
  if (!value) return Default;
  const auto number = platform::DwordOf(*value);
  return number ? static_cast<int32_t>(*number) : Default;
}

}  // namespace repair
