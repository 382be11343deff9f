// The raw registry routines on an open key, and RefreshShellIcons, which makes the
// shell rebuild its icons by nudging the icon size and telling every window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace repair {

/// Opens an existing key for reading and writing; null when it cannot be opened.
std::unique_ptr<platform::RegistryKey> OpenRegistryKey(platform::Registry& registry, platform::Hive hive,
                                                       std::string_view path);
/// The size in bytes of a REG_SZ value (its NUL included), 0 when it is missing or
/// of another type; `type` gets the type found (REG_NONE when there is none).
uint32_t GetStringValueSize(platform::RegistryKey& key, std::string_view name, uint32_t& type);
/// The text of the value read with at most `size` bytes, up to its first NUL; empty
/// when the read fails or gives nothing.
std::string GetStringValue(platform::RegistryKey& key, std::string_view name, uint32_t size);
/// Writes `data` as a text value of `type` with its terminating NUL; 0 on success,
/// else the failure's run-time number.
int SetRegistryValue(platform::RegistryKey& key, std::string_view name, uint32_t type, std::string_view data);

/// How RefreshShellIcons ended.
enum class IconRefresh {
  Refreshed,     ///< both writes made and both broadcasts sent
  NoKey,         ///< the metrics key could not be opened for writing
  NoValue,       ///< "Shell Icon Size" is missing, empty or not a text
  NotANumber,    ///< it holds no whole number: nothing was written
  WriteRefused,  ///< the first write failed: nothing was broadcast
};

/// The SPI_ action the broadcasts carry, and how long each waits for a slow window.
inline constexpr uint32_t kSetNonClientMetrics = 42;
inline constexpr uint32_t kBroadcastTimeoutMs = 10000;

/// Writes HKCU\Control Panel\Desktop\WindowMetrics "Shell Icon Size" as its number
/// minus one, broadcasts the settings change, writes the number back and broadcasts
/// again: the shell rebuilds its icon cache and the value ends as it began.
IconRefresh RefreshShellIcons(platform::Registry& registry, platform::Desktop& desktop);

/// RefreshShellIcons with the desktop's drawing locked, so the intermediate size
/// never shows.
IconRefresh RefreshShellIconsLocked(platform::Platform& platform);

}  // namespace repair
