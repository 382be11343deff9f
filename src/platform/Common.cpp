// Helpers that every platform implementation shares.
#include "base/Text.h"
#include "platform/Files.h"
#include "platform/System.h"

#include <cstdio>
#include <cstring>

namespace platform {

std::string WithTrailingSeparator(std::string_view path, char separator) {
  std::string out(path);
  if (out.empty() || out.back() != separator) out += separator;
  return out;
}

std::string JoinPath(const Files& files, std::string_view folder, std::string_view name) {
  std::string out = folder.empty() ? std::string() : WithTrailingSeparator(folder, files.Separator());
  out += name;
  return out;
}

bool WindowsPaths(const Files& files) { return files.Separator() == '\\'; }

size_t FileNameStart(const Files& files, std::string_view path) {
  const size_t cut = WindowsPaths(files) ? path.find_last_of("\\/") : path.rfind('/');
  return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string_view FileName(const Files& files, std::string_view path) { return path.substr(FileNameStart(files, path)); }

std::string_view FolderOf(const Files& files, std::string_view path) {
  const size_t start = FileNameStart(files, path);
  return start <= 1 ? std::string_view() : path.substr(0, start - 1);
}

bool SamePath(const Files& files, std::string_view a, std::string_view b) {
  if (!WindowsPaths(files)) return a == b;
  return base::text::AsciiUpper(a) == base::text::AsciiUpper(b);
}

std::string Files::DisplayTitle(std::string_view path) const {
  const size_t separator = Separator() == '\\' ? path.find_last_of("\\/") : path.rfind(Separator());
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

base::Expected<base::LargeBuffer> Files::ReadAllLarge(std::string_view path) {
  auto content = ReadAll(path);
  if (!content) return content.error();
  base::LargeBuffer buffer(content->size());
  if (!content->empty()) std::memcpy(buffer.data(), content->data(), content->size());
  return buffer;
}

std::optional<uint32_t> TemporaryFileOwner(std::string_view name) {
  constexpr std::string_view kPrefix = ".kx-";
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  uint64_t id = 0;
  size_t at = kPrefix.size();
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
    id = id * 10 + static_cast<uint64_t>(name[at] - '0');
    if (id > UINT32_MAX) return std::nullopt;
  }
  if (at == kPrefix.size() || at >= name.size() || name[at] != '-') return std::nullopt;
  return static_cast<uint32_t>(id);
}

std::string System::ShortDateText(const base::DateTime& when) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", when.year, when.month, when.day);
  return text;
}

std::string System::TimeText(const base::DateTime& when) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour, when.minute, when.second);
  return text;
}

std::string System::AbbreviatedDayName(int dayOfWeek) {
  static constexpr const char* kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return dayOfWeek >= 0 && dayOfWeek < 7 ? kNames[dayOfWeek] : "";
}

std::string System::DateSeparator() { return "/"; }

double Today(System& system) {
  base::DateTime now = system.Now();
  now.hour = now.minute = now.second = 0;
  return base::ToOleDate(now);
}

}  // namespace platform
