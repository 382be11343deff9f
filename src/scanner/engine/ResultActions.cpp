// The scan panel's actions on its result rows.
#include "scanner/engine/ResultActions.h"

#include <memory>

#include "quarantine/engine/ActivityLog.h"

namespace scanner {

void ResetAndDeleteFile(platform::Files& files, const DetectionRow& row) {
  std::unique_ptr<platform::FolderHandle> owned;
  // The row carries no open folder, so the folder is opened again here; owned stays in scope until
  // the function returns, after the last use of the folder.
  auto folder =
      quarantine::OpenMatchedFolder(files, quarantine::MatchedFile{row.path, row.fingerprint, row.root}, owned);
  if (!folder) return;
  const std::string name = std::string(platform::FileName(files, row.path));
  auto file = (*folder)->OpenFile(name);
  if (!file) return;
  (void)(*folder)->RemoveFile(name, **file);
}

std::vector<size_t> DeleteSelectedDetections(platform::Files& files, std::span<const DetectionRow> rows) {
  std::vector<size_t> removed;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].selected) continue;
    ResetAndDeleteFile(files, rows[i]);
    // The index is recorded whatever happened on disk, because ResetAndDeleteFile reports nothing
    // back. Indices ascend, so rows should be erased from the last one: with {1, 3}, erasing row 1
    // first moves row 3 to position 2.
    removed.push_back(i);
  }
  return removed;
}

void QuarantineCheckedDetections(quarantine::QuarantineStore& store, std::span<const DetectionRow> rows,
                                 const std::function<void()>& yield,
                                 const std::function<void(size_t, const quarantine::QuarantineOutcome&)>& report) {
  // The rows are copied first: the report and the yield may change the form's list.
  const std::vector<DetectionRow> snapshot(rows.begin(), rows.end());
  // Here i counts in the snapshot, so rows removed by an earlier report do not shift the indices
  // passed later.
  for (size_t i = 0; i < snapshot.size(); ++i) {
    if (!snapshot[i].checked) continue;
    const DetectionRow& row = snapshot[i];
    const quarantine::QuarantineOutcome outcome =
        store.QuarantineMatch(quarantine::MatchedFile{row.path, row.fingerprint, row.root, nullptr, row.digest}, yield);
    // An empty report is allowed; calling an empty std::function would throw.
    if (report) report(i, outcome);
  }
}

}  // namespace scanner
