// Registry values made from and read as texts and numbers, the hives' short names,
// and the registry of a platform that has none.
#include "platform/Registry.h"

#include "base/Text.h"

namespace platform {

RegistryValue StringValue(std::string_view utf8) {
  const std::u16string text = base::text::Utf8ToUtf16Lossy(utf8);
  RegistryValue value{regtype::String, {}};
  value.data.reserve((text.size() + 1) * 2);
  for (char16_t unit : text) {
    value.data.push_back(static_cast<uint8_t>(unit & 0xFF));
    value.data.push_back(static_cast<uint8_t>(unit >> 8));
  }
  // The terminating NUL belongs to the data: readers that trust the size get a whole text.
  value.data.push_back(0);
  value.data.push_back(0);
  return value;
}

RegistryValue DwordValue(uint32_t number) {
  return {regtype::Dword,
          {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number >> 16),
           static_cast<uint8_t>(number >> 24)}};
}

std::optional<std::string> TextOf(const RegistryValue& value) {
  if (value.type != regtype::String && value.type != regtype::ExpandString) return std::nullopt;
  std::u16string text;
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return base::text::Utf16ToUtf8Lossy(text);
}

std::optional<uint32_t> DwordOf(const RegistryValue& value) {
  if (value.type != regtype::Dword || value.data.size() != 4) return std::nullopt;
  return static_cast<uint32_t>(value.data[0]) | (static_cast<uint32_t>(value.data[1]) << 8) |
         (static_cast<uint32_t>(value.data[2]) << 16) | (static_cast<uint32_t>(value.data[3]) << 24);
}

std::string_view HiveAbbreviation(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot: return "HKCR";
    case Hive::CurrentUser: return "HKCU";
    case Hive::LocalMachine: return "HKLM";
    case Hive::Users: return "HKU";
  }
  return "?";
}

namespace {

base::Error NoRegistry() { return base::Error::Runtime(base::errc::PathFileAccessError); }

class NoRegistryAtAll final : public Registry {
 public:
  base::Expected<std::unique_ptr<RegistryKey>> OpenKey(Hive, std::string_view, KeyAccess) override {
    return NoRegistry();
  }
  base::Expected<std::unique_ptr<RegistryKey>> CreateKey(Hive, std::string_view) override { return NoRegistry(); }
  base::Expected<void> DeleteKey(Hive, std::string_view) override { return NoRegistry(); }
  bool HoldsSystemSettings() const override { return false; }
};

}  // namespace

Registry& UnavailableRegistry() {
  static NoRegistryAtAll registry;
  return registry;
}

}  // namespace platform
