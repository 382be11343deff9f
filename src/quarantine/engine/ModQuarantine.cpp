// The file routines that quarantining and deleting share.
#include "quarantine/engine/ModQuarantine.h"

#include "base/Text.h"
#include "processes/engine/ProcessControl.h"

namespace quarantine {

std::string FileTitleOf(platform::Platform& platform, std::string_view path) {
  std::string title = platform.files().DisplayTitle(path);
  // Titles from fixed-size buffers end at their first NUL.
  if (const size_t nul = title.find('\0'); nul != std::string::npos) title.resize(nul);
  return title;
}

bool IsExistingFile(platform::Platform& platform, std::string_view path) {
  platform::Files& files = platform.files();
  return files.Exists(path) && !files.IsDirectory(path);
}

bool SamePath(platform::Platform& platform, std::string_view a, std::string_view b) {
  return platform::SamePath(platform.files(), a, b);
}

bool ForceDeleteFile(platform::Platform& platform, std::string_view path) {
  (void)processes::ProcessControl(platform).EndAllRunning(path);
  // ForceDelete acts on the entry itself and clears a read-only mark only through the
  // handle that deletes it: nothing is changed through the name beforehand.
  (void)platform.files().ForceDelete(path);
  // Both results above are dropped and this second look alone decides, so a file that was never
  // there, or a folder at the path, also gives true.
  return !IsExistingFile(platform, path);
}

std::string QuarantineFolder(platform::Platform& platform) {
  return platform::JoinPath(platform.files(), platform.system().ApplicationFolder(), "Quarantine");
}

std::string_view LastCharacters(std::string_view text, size_t count) {
  size_t start = text.size();
  for (size_t characters = 0; characters < count && start > 0;) {
    --start;
    // A UTF-8 continuation byte (10xxxxxx) is stepped over uncounted, so the start lands on a
    // character's first byte. With "aé" (61 C3 A9) and a count of 1, A9 is passed, C3 counts, and
    // "é" comes back whole.
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++characters;
  }
  return text.substr(start);
}

std::string ItemName(std::string_view title, std::string_view lastThree, int n) {
  std::string name(title);
  if (n > 1) name += " (" + std::to_string(n) + ")";
  name += ".";
  name += lastThree;
  name += ".zeq";
  return name;
}

std::string RestoredName(std::string_view name, int n) {
  if (n <= 1) return std::string(name);
  const std::string suffix = " (" + std::to_string(n) + ")";
  const std::string_view lastThree = LastCharacters(name, 3);
  size_t at = name.size();
  // The size test must come first: for a name of three characters or fewer the index would wrap
  // below zero. For tool.exe.exe (12 bytes) and n = 2 the dot is at 12 - 3 - 1 = 8, giving
  // tool.exe (2).exe.
  if (lastThree.size() < name.size() && name[name.size() - lastThree.size() - 1] == '.' &&
      name.size() - lastThree.size() - 1 > 0) {
    at = name.size() - lastThree.size() - 1;
  } else if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    // notes.html has no dot right before its last three characters, so its last dot, at 5, is
    // used: notes (2).html. A leading dot does not count, so .exe becomes .exe (2).
    at = dot;
  }
  return std::string(name.substr(0, at)) + suffix + std::string(name.substr(at));
}

}  // namespace quarantine
