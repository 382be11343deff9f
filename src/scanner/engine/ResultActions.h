// The scan panel's actions on its result rows: delete the selected rows' files,
// quarantine the checked rows' files.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Digests.h"
#include "platform/Files.h"
#include "quarantine/engine/QuarantineStore.h"

namespace scanner {

/// A result row as the actions see it: the path in its location column, its
/// selection and check mark, and what the walk knew of the match (the fingerprint or
/// digest, and the folder the walk began in; empty when unknown).
struct DetectionRow {
  std::string path;
  bool selected = false;
  bool checked = false;
  std::string fingerprint;
  std::string root;
  /// The digest that matched, for a match by hash.
  std::optional<platform::Digest> digest;
};

/// Sets the file's attributes to normal and deletes it. Failures are passed over.
void ResetAndDeleteFile(platform::Files& files, std::string_view path);

/// Deletes the file of every selected row, in list order, and returns the indices of
/// those rows (the rows to remove), even where a file could not be deleted.
std::vector<size_t> DeleteSelectedDetections(platform::Files& files, std::span<const DetectionRow> rows);

/// Quarantines the file of every checked row, in list order, as the rows stood when
/// the action began, each as the file that matched (QuarantineStore::QuarantineMatch). After each one `report` receives
/// the row's index and the outcome: the form shows the outcome's box and, when quarantined, removes the row. `yield`
/// lets pending events run once per file.
void QuarantineCheckedDetections(quarantine::QuarantineStore& store, std::span<const DetectionRow> rows,
                                 const std::function<void()>& yield,
                                 const std::function<void(size_t, const quarantine::QuarantineOutcome&)>& report);

}  // namespace scanner
