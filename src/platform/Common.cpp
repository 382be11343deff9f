// Helpers that every platform implementation shares.
#include "base/Text.h"
#include "platform/Files.h"
#include "platform/System.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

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

std::string HoldingFolder(const Files& files, std::string_view path) {
  const size_t start = FileNameStart(files, path);
  if (start == 0) return {};
  std::string folder(path.substr(0, start - 1));
  // A root keeps its separator: "C:" alone would be the drive's current folder.
  if (folder.empty() || (WindowsPaths(files) && folder.size() == 2 && folder[1] == ':')) folder += path[start - 1];
  return folder;
}

FolderAndName SplitForOpening(const Files& files, std::string_view path) {
  std::string folder = HoldingFolder(files, path);
  return {folder.empty() ? std::string(".") : std::move(folder), std::string(FileName(files, path))};
}

bool IsFullPath(const Files& files, std::string_view path) {
  if (!WindowsPaths(files)) return path.starts_with('/');
  if (path.starts_with("\\\\")) return path.size() > 2;
  const auto letter = static_cast<unsigned char>(path.empty() ? 0 : path[0]);
  return path.size() >= 3 && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z') && path[1] == ':' && path[2] == '\\';
}

size_t RootLength(const Files& files, std::string_view path) {
  if (!WindowsPaths(files)) return 1;
  if (!path.starts_with("\\\\")) return 3;
  const size_t server = path.find('\\', 2);
  if (server == std::string_view::npos) return path.size();
  const size_t share = path.find('\\', server + 1);
  return share == std::string_view::npos ? path.size() : share + 1;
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

std::string TemporaryFileName(uint32_t writerId) {
  static const uint64_t seed = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<uint64_t> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".kx-%lu-%016llx-%llu.tmp", static_cast<unsigned long>(writerId),
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(++counter));
  return name;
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
