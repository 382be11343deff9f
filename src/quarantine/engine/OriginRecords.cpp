// The origin records beside the quarantine items, and their line format.
#include "quarantine/engine/OriginRecords.h"

#include <cstdio>

#include "quarantine/engine/ModQuarantine.h"

namespace quarantine {
namespace {

constexpr std::string_view kPathKey = "path=";
constexpr std::string_view kDateKey = "date=";

// Keeps a value on one line, since a raw line break would end it early for ParseOriginRecord. The
// percent sign is escaped as well, so that a path holding the literal text %0A is written as %250A
// and reads back unchanged.
std::string EscapeValue(std::string_view value) {
  std::string out;
  for (const char ch : value) {
    if (ch == '%')
      out += "%25";
    else if (ch == '\r')
      out += "%0D";
    else if (ch == '\n')
      out += "%0A";
    else
      out += ch;
  }
  return out;
}

std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // One pass from left to right, and decoded output is never looked at again: %250A gives %0A,
    // not a line feed. Other sequences, such as %41 or a lower-case %0d, are copied as they stand.
    const std::string_view rest = value.substr(i);
    if (rest.starts_with("%25")) {
      out += '%';
      i += 2;
    } else if (rest.starts_with("%0D")) {
      out += '\r';
      i += 2;
    } else if (rest.starts_with("%0A")) {
      out += '\n';
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace

std::string OriginFolder(platform::Platform& platform) {
  return platform::JoinPath(platform.files(), QuarantineFolder(platform), "Origins");
}

std::string OriginRecordPath(platform::Platform& platform, std::string_view item) {
  return platform::JoinPath(platform.files(), OriginFolder(platform), std::string(item) + std::string(kOriginSuffix));
}

std::string OriginRecordText(const OriginRecord& record) {
  return std::string(kPathKey) + EscapeValue(record.originalPath) + "\n" + std::string(kDateKey) +
         EscapeValue(record.quarantinedAt) + "\n";
}

std::optional<OriginRecord> ParseOriginRecord(std::string_view text) {
  OriginRecord record;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line feed; it then runs to the end of the text, and the step to
    // end + 1 finishes the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A record edited on Windows may have gained CR LF line ends.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Lines may come in either order, a repeated key overwrites the earlier value, and lines with
    // neither key are ignored.
    if (line.starts_with(kPathKey))
      record.originalPath = UnescapeValue(line.substr(kPathKey.size()));
    else if (line.starts_with(kDateKey))
      record.quarantinedAt = UnescapeValue(line.substr(kDateKey.size()));
    start = end + 1;
  }
  // Only the path is required; a record without a date is still returned, with whatever date the
  // type starts with.
  if (record.originalPath.empty()) return std::nullopt;
  return record;
}

std::string OriginDateText(const base::DateTime& when) {
  // A four-digit year gives 19 characters and the closing NUL, well within the buffer; snprintf
  // would cut a longer text rather than overrun it.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day, when.hour,
                when.minute, when.second);
  return text;
}

base::Expected<void> WriteOriginRecord(platform::Platform& platform, std::string_view item,
                                       const OriginRecord& record) {
  platform::Files& files = platform.files();
  (void)files.CreateFolder(QuarantineFolder(platform));
  // The origin folder lies inside the quarantine folder, so that one is created first. Its result
  // is dropped because only this folder has to be usable for the write below.
  if (auto made = files.CreateFolder(OriginFolder(platform)); !made) return made.error();
  const std::string text = OriginRecordText(record);
  return files.WriteAllAtomic(OriginRecordPath(platform, item),
                              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Three outcomes are kept apart: an empty optional when the item has no record, an Error when a
// record exists but cannot be opened, read or parsed, and otherwise the record.
base::Expected<std::optional<OriginRecord>> ReadOriginRecord(platform::Platform& platform, std::string_view item) {
  platform::Files& files = platform.files();
  const std::string path = OriginRecordPath(platform, item);
  if (!files.Exists(path)) return std::optional<OriginRecord>();
  auto folder = files.OpenFolder(OriginFolder(platform));
  if (!folder) return folder.error();
  auto file = (*folder)->OpenFile(std::string(item) + std::string(kOriginSuffix));
  if (!file) return file.error();
  // A record is a path and a date; anything larger is not one of ours.
  constexpr uint64_t kLargestRecord = 64 * 1024;
  auto bytes = platform::ReadAllFrom(**file, kLargestRecord,
                                     base::Error::Custom({}, "the origin record " + path + " is too large"));
  if (!bytes) return bytes.error();
  auto record = ParseOriginRecord(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!record) return base::Error::Custom({}, "the origin record " + path + " names no path");
  // Asked of the open file the bytes came from, not of the path, so the answer concerns the very
  // file that was read even if the path has since been given to another. The record's text has no
  // say in it.
  record->ownerTrusted = (*file)->OwnedByUsOrAdministrators();
  return record;
}

bool RemoveOriginRecord(platform::Platform& platform, std::string_view item) {
  const std::string path = OriginRecordPath(platform, item);
  platform::Files& files = platform.files();
  if (!files.Exists(path)) return true;
  (void)files.ForceDelete(path);
  // The delete's own result is dropped; success means that nothing is at the path now, just as a
  // record that was missing from the start counts as removed.
  return !files.Exists(path);
}

// Finds each record's item by cutting the suffix that OriginRecordPath adds, and removes the
// record when nothing of that name is in the quarantine folder. A record written ahead of its item
// looks orphaned too, so this must not run between those two steps.
void RemoveOrphanOriginRecords(platform::Platform& platform) {
  platform::Files& files = platform.files();
  auto records = files.ListFolder(OriginFolder(platform));
  // Without a listing there is nothing to compare, so the cleanup ends quietly; a record that
  // cannot be removed is likewise passed over.
  if (!records) return;
  for (const platform::DirectoryEntry& entry : *records) {
    if (entry.IsDirectory() || !entry.name.ends_with(kOriginSuffix)) continue;
    const std::string item = entry.name.substr(0, entry.name.size() - kOriginSuffix.size());
    if (!files.Exists(platform::JoinPath(files, QuarantineFolder(platform), item)))
      (void)RemoveOriginRecord(platform, item);
  }
}

}  // namespace quarantine
