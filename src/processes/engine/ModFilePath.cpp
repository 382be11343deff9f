// Facts about an executable file and a process, as texts ready for display.
#include "processes/engine/ModFilePath.h"

#include <cstdio>

namespace processes {
namespace {

// Turns version fields, short paths, attributes and working sets into display texts, with a
// substitute text where a fact is missing. GetFileVersionFields checks that the file exists and
// passes its resource to VersionFieldsFrom, which reads the fields by key, shortens them and fills
// the blank ones. Failures end as texts here, so callers get no error to handle.
bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(std::string text, size_t count) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    // UTF-8 continuation bytes have the form 10xxxxxx and belong to a character already counted.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (characters == count) {
      // The cut falls before the first byte of the next character, so none is split: "aéb" with a
      // count of 2 keeps 3 bytes.
      text.resize(at);
      break;
    }
    ++characters;
  }
  return text;
}

// Field returns a reference, so the substitute text has to outlive the call.
const std::string& NotAvailableText() {
  static const std::string text(kNotAvailable);
  return text;
}

}  // namespace

const std::string& VersionInfo::Field(std::string_view key) const {
  for (size_t i = 0; i < kVersionKeys.size(); ++i) {
    if (kVersionKeys[i] == key) return fields[i];
  }
  return NotAvailableText();
}

std::string TranslationCode(uint32_t pair) {
  // Eight hex digits and the NUL: 0x040904B0 becomes "040904B0".
  char code[9];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(pair));
  return code;
}

VersionInfo VersionFieldsFrom(const platform::VersionResource* resource) {
  VersionInfo info;
  if (resource != nullptr) {
    const auto translations = resource->Translations();
    if (!translations.empty()) {
      // Only the first translation is used; its code names the string table that the keys are
      // looked up in.
      info.translation = TranslationCode(translations.front());
      for (size_t i = 0; i < kVersionKeys.size(); ++i) {
        if (auto value = resource->StringValue(info.translation, kVersionKeys[i])) {
          info.fields[i] = FirstCharacters(std::move(*value), kMaxVersionValue);
        }
      }
    }
  }
  // This also covers a null resource, an empty translation list and absent keys, which all leave
  // fields empty.
  for (std::string& field : info.fields) {
    if (IsBlank(field)) field = std::string(kNotAvailable);
  }
  return info;
}

VersionInfo GetFileVersionFields(platform::Files& files, std::string_view path) {
  if (path.empty() || !files.Exists(path)) {
    VersionInfo info;
    info.fields.fill("The file \"" + GetShortPath(files, path) + "\" N/A");
    return info;
  }
  auto resource = files.ReadVersionResource(path);
  return VersionFieldsFrom(resource ? resource->get() : nullptr);
}

std::string GetShortPath(platform::Files& files, std::string_view path) {
  if (path.empty()) return {};
  auto shortPath = files.ShortPath(path);
  return shortPath ? *shortPath : std::string();
}

std::string AttributeLetters(std::optional<uint32_t> attributes) {
  if (!attributes) return std::string(kNotAvailable);
  if (*attributes == platform::attr::Normal) return "Normal";
  constexpr uint32_t kLettered =
      platform::attr::ReadOnly | platform::attr::Hidden | platform::attr::System | platform::attr::Archive;
  // One bit outside the four makes the whole answer kNotAvailable rather than a partial one;
  // read-only with archive gives "RA".
  if (*attributes == 0 || (*attributes & ~kLettered) != 0) return std::string(kNotAvailable);
  std::string letters;
  if (*attributes & platform::attr::ReadOnly) letters += 'R';
  if (*attributes & platform::attr::Hidden) letters += 'H';
  if (*attributes & platform::attr::System) letters += 'S';
  if (*attributes & platform::attr::Archive) letters += 'A';
  return letters;
}

std::string GetAttributeLetters(platform::Files& files, std::string_view path) {
  return AttributeLetters(path.empty() ? std::nullopt : files.GetAttributes(path));
}

std::string WorkingSetTextOf(platform::ProcessHandle& process) {
  auto size = process.WorkingSetSize();
  // A failed query shows "0", whereas a process that cannot be opened shows kNotAvailable in
  // GetWorkingSetText.
  return size ? std::to_string(*size) : std::string("0");
}

std::string GetWorkingSetText(platform::Processes& processes, uint32_t processId) {
  auto process = processes.OpenProcess(processId, platform::ProcessAccess::Query | platform::ProcessAccess::ReadMemory);
  if (!process) return std::string(kNotAvailable);
  return WorkingSetTextOf(**process);
}

}  // namespace processes
