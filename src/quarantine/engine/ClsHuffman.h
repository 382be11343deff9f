// The quarantine container: a file's whole content under a static Huffman code
// (identification "HE3"), or unchanged behind "HE0" when coding would not shrink it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/Files.h"

namespace quarantine {

/// Origins and texts of the decoding failures, as the restore box shows them.
inline constexpr std::string_view kDecodeOrigin = "HuffmanDecode()";
inline constexpr std::string_view kIdentificationText =
    "The data either was not compressed with HE3 or is corrupt (identification string not found)";
inline constexpr std::string_view kChecksumOrigin = "ZT409 Worm Cleaner";
inline constexpr std::string_view kChecksumText = "The data might be corrupted (checksum did not match expected value)";

/// The longest content a container holds: its length field is a signed 32-bit number.
inline constexpr uint64_t kMaxContentLength = 0x7FFFFFFF;
/// Why a longer file is refused, before anything is written.
inline constexpr std::string_view kTooLargeText = "too large for a quarantine container";
/// Why a destination that is not a regular file is refused.
inline constexpr std::string_view kNotRegularText = "not a regular file; left as it is";

/// True when a content of `length` bytes fits in a container (at most kMaxContentLength).
constexpr bool FitsInContainer(uint64_t length) { return length <= kMaxContentLength; }

/// Writes and reads containers. Keeps no state between calls; every call builds its
/// tables afresh. Calls on one instance must not overlap.
class ClsHuffman {
 public:
  /// Raised while coding whenever the whole percentage changes, and with 100 at the
  /// end of a compressed encode or decode unless 100 was the last value sent.
  std::function<void(int16_t)> Progress;

  /// Replaces the first `length` bytes of `buffer` (the content) with the container;
  /// the buffer's size becomes the container's size. Never fails; a content longer
  /// than kMaxContentLength, which callers refuse beforehand, is kept in the stored
  /// form, whose header has no length to overflow.
  void EncodeByte(std::vector<uint8_t>& buffer, size_t length);

  /// Replaces `buffer` (a whole container of `length` bytes) with the decoded content.
  /// On failure the buffer is left as it was and the Error carries the origin and
  /// text the user sees. Memory use is bounded by the container's size whatever its
  /// header claims.
  base::Expected<void> DecodeByte(std::vector<uint8_t>& buffer, size_t length);

  /// Encodes a file into a container file. Returns false, writing nothing, when the
  /// source is missing or empty. A source that cannot be read or a destination that
  /// cannot be written is an Error; the destination is replaced atomically, so an
  /// existing destination survives any failure. A source longer than kMaxContentLength
  /// is refused (kTooLargeText, origin the source) before it is read. A destination
  /// that exists and is not a regular file (a folder, device, FIFO, a link to one or
  /// a link that leads nowhere) is refused (kNotRegularText, origin the destination)
  /// and left alone.
  base::Expected<bool> EncodeFile(platform::Files& files, std::string_view source, std::string_view destination);

  /// Decodes a container file into the destination, with the same rules as EncodeFile;
  /// a decoding failure writes nothing and leaves an existing destination untouched.
  base::Expected<bool> DecodeFile(platform::Files& files, std::string_view source, std::string_view destination);

 private:
  void Report(int16_t percent);
  void ReportFinal();

  int16_t lastSent_ = 0;
};

}  // namespace quarantine
