// Autorun removal over the drive roots.
#include "repair/engine/AutorunRemoval.h"

namespace repair {
namespace {

namespace attr = platform::attr;

AutorunResult RemoveOne(platform::Files& files, const std::string& root) {
  AutorunResult result{root, platform::JoinPath(files, root, kAutorunName), AutorunOutcome::NotThere, {}};
  const auto attributes = files.GetAttributes(result.path);
  if (!attributes) {
    result.outcome = files.IsDirectory(root) ? AutorunOutcome::NotThere : AutorunOutcome::Unavailable;
    return result;
  }
  if ((*attributes & attr::ReparsePoint) != 0) {
    result.outcome = AutorunOutcome::Survived;
    result.error = base::Error::Custom({}, "a link, not followed");
    return result;
  }
  if ((*attributes & attr::Directory) != 0) {
    result.outcome = AutorunOutcome::Folder;
    return result;
  }
  auto survived = [&](base::Error error) {
    result.outcome = AutorunOutcome::Survived;
    result.error = std::move(error);
    return result;
  };
  auto folder = files.OpenFolder(root);
  if (!folder) return survived(folder.error());
  // Opened once without following links: the file removed is the one looked at.
  auto file = (*folder)->OpenFile(kAutorunName);
  if (!file) {
    if (file.error().number == base::errc::FileNotFound) return result;
    return survived(file.error());
  }
  // A root others can write (a USB stick, a shared drive) may swap the file for a link
  // at any moment: nothing is changed by its name. The removal goes through the handle
  // that checks the file is still the one opened; the read-only mark a worm set is
  // cleared through that same handle where the system needs it (Windows), and hidden
  // or system marks keep no file from removal.
  auto removed = (*folder)->RemoveFile(kAutorunName, **file);
  if (!removed) return survived(removed.error());
  result.outcome = AutorunOutcome::Removed;
  return result;
}

}  // namespace

std::vector<AutorunResult> RemoveAutorunFiles(platform::Files& files, std::span<const std::string> roots,
                                              const std::function<void()>& beforeEach) {
  std::vector<AutorunResult> results;
  for (const std::string& root : roots) {
    if (beforeEach) beforeEach();
    results.push_back(RemoveOne(files, root));
  }
  return results;
}

std::vector<std::string> SurvivingRoots(std::span<const AutorunResult> results) {
  std::vector<std::string> roots;
  for (const AutorunResult& result : results) {
    if (result.outcome == AutorunOutcome::Survived) roots.push_back(result.root);
  }
  return roots;
}

}  // namespace repair
