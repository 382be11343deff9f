// A registry kept in memory with Windows semantics: Linux's stand-in registry, and the
// fake platform's, scriptable by tests.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace platform {

/// Four empty hives. Key and value names are compared ignoring case and keep the case
/// they were created with. Kept from Windows: a key with subkeys is never deleted
/// (75); a missing key or value is 53; the default value has the empty name; a hive
/// scripted with DenyChanges refuses every change (70) while reading still works, as
/// HKEY_LOCAL_MACHINE does for a user without administrator rights; an open key whose
/// key is deleted meanwhile fails every operation (75).
class MemoryRegistry final : public platform::Registry {
 public:
  /// `holdsSystemSettings` false makes the store Linux's stand-in (see
  /// Registry::HoldsSystemSettings).
  explicit MemoryRegistry(bool holdsSystemSettings = true);
  ~MemoryRegistry() override;
  MemoryRegistry(const MemoryRegistry&) = delete;
  MemoryRegistry& operator=(const MemoryRegistry&) = delete;

  base::Expected<std::unique_ptr<RegistryKey>> OpenKey(Hive hive, std::string_view path, KeyAccess access) override;
  base::Expected<std::unique_ptr<RegistryKey>> CreateKey(Hive hive, std::string_view path) override;
  base::Expected<void> DeleteKey(Hive hive, std::string_view path) override;
  bool HoldsSystemSettings() const override { return holdsSystemSettings_; }

  // --- Scripting -------------------------------------------------------------------

  /// From now on `hive` refuses (70) creating keys, opening keys for writing and
  /// deleting keys, or with `deny` false allows them again.
  void DenyChanges(Hive hive, bool deny = true);
  /// True when the key exists.
  bool KeyExists(Hive hive, std::string_view path);
  /// Every value of the store as "HKLM\Key\Path\Name" ("(default)" for the empty name)
  /// with its value, and every key without values as "HKLM\Key\Path\" with none.
  std::map<std::string, RegistryValue> Snapshot() const;
  /// The changes made through the interface, in order: "create HKCU\Path" for each key
  /// made, "set HKCU\Path\Name", "delete value HKCU\Path\Name", "delete key HKCU\Path".
  /// FakeDesktop writes its broadcasts and locks into the same journal.
  std::vector<std::string>& Journal() { return journal_; }

  struct Node;

 private:
  class Key;
  struct Found;
  base::Expected<Found> Find(Hive hive, std::string_view path, bool create);

  bool holdsSystemSettings_;
  std::array<std::shared_ptr<Node>, 4> hives_;
  std::array<bool, 4> denied_{};
  std::vector<std::string> journal_;
};

}  // namespace platform
