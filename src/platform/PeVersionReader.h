// Our own reader of a PE file's version resource: the first RT_VERSION resource, and
// VerQueryValue's walk over the VS_VERSIONINFO block.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/PeResourceReader.h"
#include "platform/VersionResource.h"

namespace platform::pe {

/// Version resources larger than this are refused (real ones hold a few kilobytes).
inline constexpr uint32_t kMaxVersionBlock = 1u << 20;

/// The raw VS_VERSIONINFO block of a PE file (32- or 64-bit): the first version
/// resource, in the first of `languages` that it has, else in its first language (the
/// system's loader asks for neutral, the user's interface language, then US English).
/// Every offset is checked against what the file holds; a file that is no PE image,
/// has no resource section or no version resource fails (75); a read failure is
/// passed on.
base::Expected<std::vector<uint8_t>> ExtractVersionBlock(const ByteReader& read,
                                                         std::span<const uint16_t> languages = kDefaultLanguages);
/// The same over bytes in memory.
base::Expected<std::vector<uint8_t>> ExtractVersionBlock(std::span<const uint8_t> file,
                                                         std::span<const uint16_t> languages = kDefaultLanguages);

/// A value of a VS_VERSIONINFO block as VerQueryValue finds it.
struct BlockValue {
  /// The value's bytes, cut to what its node holds.
  std::span<const uint8_t> bytes;
  /// True for a text value, whose stated length counts UTF-16 units.
  bool text = false;
};

/// Finds the node at `subBlock` ("\StringFileInfo\080404B0\CompanyName"; names
/// compared ignoring ASCII case; "\" alone is the root) in `block`; none when a name
/// is missing or the block is malformed on the way.
std::optional<BlockValue> QueryVersionValue(std::span<const uint8_t> block, std::string_view subBlock);

/// A VersionResource answering from a block of ExtractVersionBlock.
std::unique_ptr<VersionResource> VersionResourceFromBlock(std::vector<uint8_t> block);

}  // namespace platform::pe
