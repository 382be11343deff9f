// Facts about an executable file and a process, as texts ready for display: the
// version-resource texts, the short path, the attribute letters and the working set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace processes {

/// The version-resource keys that fill a VersionInfo, in its order.
inline constexpr std::array<std::string_view, 12> kVersionKeys = {
    "CompanyName", "FileDescription", "FileVersion", "InternalName",    "LegalCopyright", "OriginalFileName",
    "ProductName", "ProductVersion",  "Comments",    "LegalTrademarks", "PrivateBuild",   "SpecialBuild"};

/// The text of a fact that cannot be read.
inline constexpr std::string_view kNotAvailable = "N/A";

/// A value longer than this many characters is cut to it.
inline constexpr size_t kMaxVersionValue = 255;

/// The twelve texts of a file's version resource, and the table they came from.
struct VersionInfo {
  /// The first translation as eight upper-case hexadecimal digits (language id, then
  /// code page: "080404B0"); empty when the file has none.
  std::string translation;
  /// In kVersionKeys' order.
  std::array<std::string, 12> fields;
  /// The field of `key` (one of kVersionKeys); "N/A" for any other key.
  const std::string& Field(std::string_view key) const;
};

/// "080404B0" for the pair (0x0804 << 16) | 0x04B0.
std::string TranslationCode(uint32_t pair);

/// The version texts of the file at `path`. A missing file gives every field the
/// not-found text: "The file \"<short path>\" N/A" (the short path empty, as the
/// system cannot form one). Otherwise a field is its value under the first
/// translation, up to its first NUL and at most 255 characters, or "N/A" when the
/// file has no version resource, the key is absent, or the value is empty or blanks.
VersionInfo GetFileVersionFields(platform::Files& files, std::string_view path);
/// The fields of an existing file's version resource as GetFileVersionFields gives
/// them; every field "N/A" for none (a file without one, or that could not be read).
VersionInfo VersionFieldsFrom(const platform::VersionResource* resource);

/// The short (8.3) form of the path; empty when the system cannot form it.
std::string GetShortPath(platform::Files& files, std::string_view path);

/// The letters of a whole attribute value: R read-only, H hidden, S system, A
/// archive ("RHSA" for 39), "Normal" for 128; "N/A" for any other value (a folder,
/// any other bit) and for none.
std::string AttributeLetters(std::optional<uint32_t> attributes);
/// AttributeLetters of the file's attributes.
std::string GetAttributeLetters(platform::Files& files, std::string_view path);

/// The working set of the process in bytes as a decimal text; "N/A" when the process
/// cannot be opened for it, "0" when its counters cannot be read.
std::string GetWorkingSetText(platform::Processes& processes, uint32_t processId);
/// The same for a process held open (with ReadMemory access).
std::string WorkingSetTextOf(platform::ProcessHandle& process);

}  // namespace processes
