// The registry through the W functions, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT in
// the 64-bit view.
#pragma once

#include "platform/Registry.h"

namespace platform::win32 {

class Registry final : public platform::Registry {
 public:
  /// RegOpenKeyExW.
  base::Expected<std::unique_ptr<RegistryKey>> OpenKey(Hive hive, std::string_view path, KeyAccess access) override;
  /// RegCreateKeyExW.
  base::Expected<std::unique_ptr<RegistryKey>> CreateKey(Hive hive, std::string_view path) override;
  /// RegDeleteKeyExW; a refusal is told apart from a key that has subkeys (both are
  /// access denied to the system) by counting the subkeys.
  base::Expected<void> DeleteKey(Hive hive, std::string_view path) override;
  bool HoldsSystemSettings() const override { return true; }
};

}  // namespace platform::win32
