// The FileFingerprint: CRC-32 text of the decimal values of 24 bytes sampled at
// fixed positions of a file's first 23,000 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace signatures {

/// One-based byte positions of the samples, in order.
inline constexpr std::array<uint32_t, 24> kSamplePositions = {512,   1024,  2048,  3000,  4096,  5000,  6000,  7000,
                                                              8192,  9000,  10000, 11000, 12288, 13000, 14000, 15000,
                                                              16384, 17000, 18000, 19000, 20480, 21000, 22000, 23000};

/// Bytes of a file that the fingerprint can look at.
inline constexpr size_t kFingerprintSpan = 23000;

/// The fingerprint of a file's first bytes (`head` holds up to kFingerprintSpan
/// bytes; a position beyond its end counts as 0).
std::string FingerprintOfHead(std::span<const uint8_t> head);

/// The fingerprint of the file at `path`. Never fails: a file that cannot be opened
/// or read (missing, a folder, locked, no rights) gets the fingerprint of 24 zero
/// values, 17FFF7AB.
std::string GetFileFingerprint(platform::Files& files, std::string_view path);

/// The fingerprint of the file at `path`, or none when it cannot be opened or read
/// (an empty path included). What decides a match must use this one: an unreadable
/// file's 17FFF7AB is also every short file's, so it names no program.
std::optional<std::string> ReadFileFingerprint(platform::Files& files, std::string_view path);

}  // namespace signatures
