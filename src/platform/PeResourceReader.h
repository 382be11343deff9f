// Our own reader of a PE file's resources: the resource section's three levels (type,
// name, language) walked to one resource's bytes, every offset checked against the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/Error.h"

namespace platform::pe {

/// Reads bytes of the file at an offset, like Files::ReadAt: how many were read.
using ByteReader = std::function<base::Expected<size_t>(uint64_t offset, std::span<uint8_t> buffer)>;

/// Resource types, by the numbers the format gives them.
inline constexpr uint16_t kRtVersion = 16;
inline constexpr uint16_t kRtManifest = 24;

/// The name of the manifest the system's loader reads for a program.
inline constexpr uint16_t kProcessManifestId = 1;

/// The languages asked for when no others are given: neutral, then US English, as
/// the system's loader falls back to them.
inline constexpr uint16_t kDefaultLanguages[] = {0x0000, 0x0409};

/// Which resource to read: by number, the first name of the type when `name` is none.
struct ResourceQuery {
  uint16_t type = 0;
  std::optional<uint16_t> name;
  /// Resources larger than this are refused.
  uint32_t maxBytes = 1u << 20;
  /// The first of these languages that the resource has, else its first language.
  std::span<const uint16_t> languages = kDefaultLanguages;
};

/// The bytes of one resource of a PE file (32- or 64-bit). A file that is no PE image,
/// has no resource section, no such resource or one larger than `maxBytes`, or whose
/// offsets point outside what it holds fails (75); a read failure is passed on.
base::Expected<std::vector<uint8_t>> ExtractResource(const ByteReader& read, const ResourceQuery& query);
/// The same over bytes in memory.
base::Expected<std::vector<uint8_t>> ExtractResource(std::span<const uint8_t> file, const ResourceQuery& query);

}  // namespace platform::pe
