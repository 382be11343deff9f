// A file's version resource, queried as the system's version API queries it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The version resource (VS_VERSIONINFO) of an executable file. Every value is read
/// only within the length its block states and within the resource itself.
class VersionResource {
 public:
  virtual ~VersionResource() = default;
  /// The pairs of "\VarFileInfo\Translation" as (language id << 16) | code page, in
  /// their order; only whole pairs count, so a value under 4 bytes gives none.
  virtual std::vector<uint32_t> Translations() const = 0;
  /// The text of "\StringFileInfo\<table>\<key>" (names compared ignoring ASCII
  /// letter case) up to its first NUL, UTF-8; none when the table or the key is
  /// absent. An empty value is an empty text.
  virtual std::optional<std::string> StringValue(std::string_view table, std::string_view key) const = 0;
};

}  // namespace platform
