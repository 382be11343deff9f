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

/// Deletes the row's file where the scan found it: the folders from the walk's root
/// down are opened by handle (a link in the place of one is not followed), the file is
/// opened once in its folder without following a link and removed through that folder
/// while its name still leads to it. A read-only file goes too, its mark cleared only
/// through the handle that deletes it (Windows); nothing is changed by name, so a file
/// that stays keeps its attributes. Failures are passed over.
void ResetAndDeleteFile(platform::Files& files, const DetectionRow& row);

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
