// The raw registry routines and the shell icon refresh.
#include "repair/engine/ModRegistry.h"

#include <charconv>

namespace repair {
namespace {

// Makes the shell rebuild its icons by changing one stored setting for a moment, using small
// helpers that open a key, measure a text value, read it and write it. RefreshShellIcons opens the
// key once and passes it along: the size found by GetStringValueSize limits GetStringValue, and
// the type found with it goes into both writes. Each check on the stored text comes before the
// first write, so a missing or unusable value ends the run with nothing changed.
constexpr std::string_view kMetricsKey = "Control Panel\\Desktop\\WindowMetrics";
constexpr std::string_view kIconSize = "Shell Icon Size";

// The whole number a text holds, blanks around it allowed; none for anything else.
std::optional<int64_t> WholeNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // Parsed in 32 bits but returned in 64, so taking one from the lowest number, -2147483648,
  // cannot overflow.
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The parse must use up the whole text: "32px" yields 32 but stops at the p, so it counts as no
  // number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

std::unique_ptr<platform::RegistryKey> OpenRegistryKey(platform::Registry& registry, platform::Hive hive,
                                                       std::string_view path) {
  auto key = registry.OpenKey(hive, path, platform::KeyAccess::ReadWrite);
  if (!key) return nullptr;
  return std::move(*key);
}

uint32_t GetStringValueSize(platform::RegistryKey& key, std::string_view name, uint32_t& type) {
  auto value = key.QueryValue(name);
  if (!value) {
    type = platform::regtype::None;
    return 0;
  }
  type = value->type;
  return value->type == platform::regtype::String ? static_cast<uint32_t>(value->data.size()) : 0;
}

std::string GetStringValue(platform::RegistryKey& key, std::string_view name, uint32_t size) {
  auto value = key.QueryValue(name);
  if (!value || value->data.empty()) return {};
  // This is a second read, so the value may have grown since it was measured; the cut holds it to
  // the caller's size.
  if (value->data.size() > size) value->data.resize(size);
  return platform::TextOf(*value).value_or("");
}

int SetRegistryValue(platform::RegistryKey& key, std::string_view name, uint32_t type, std::string_view data) {
  platform::RegistryValue value = platform::StringValue(data);
  value.type = type;
  auto written = key.SetValue(name, value);
  return written ? 0 : written.error().number;
}

IconRefresh RefreshShellIcons(platform::Registry& registry, platform::Desktop& desktop) {
  auto key = OpenRegistryKey(registry, platform::Hive::CurrentUser, kMetricsKey);
  if (!key) return IconRefresh::NoKey;
  uint32_t type = platform::regtype::None;
  const uint32_t size = GetStringValueSize(*key, kIconSize, type);
  if (size == 0) return IconRefresh::NoValue;
  const std::string sizeText = GetStringValue(*key, kIconSize, size);
  // A value made only of its NUL has a size above 0 but no text, so the size test alone would let
  // it through.
  if (sizeText.empty()) return IconRefresh::NoValue;
  const auto number = WholeNumber(sizeText);
  if (!number) return IconRefresh::NotANumber;
  // With "32" stored, "31" is written and broadcast, then the text as read goes back, keeping any
  // blanks around the number.
  if (SetRegistryValue(*key, kIconSize, type, std::to_string(*number - 1)) != 0) return IconRefresh::WriteRefused;
  desktop.BroadcastSettingChange(kSetNonClientMetrics, kBroadcastTimeoutMs);
  (void)SetRegistryValue(*key, kIconSize, type, sizeText);
  desktop.BroadcastSettingChange(kSetNonClientMetrics, kBroadcastTimeoutMs);
  return IconRefresh::Refreshed;
}

IconRefresh RefreshShellIconsLocked(platform::Platform& platform) {
  auto lock = platform.desktop().LockDesktopDrawing();
  return RefreshShellIcons(platform.registry(), platform.desktop());
}

}  // namespace repair
