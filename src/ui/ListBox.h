// A list box of texts with a single selection, and the file list box that lists
// the files of a folder matching a pattern.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Control.h"

namespace platform {
class Files;
}

namespace ui {

class ListBox : public Control {
 public:
  ListBox(Container& parent, std::string name, int index = -1);
  ControlKind Kind() const override { return ControlKind::ListBox; }

  int ListCount() const { return static_cast<int>(items_.size()); }
  /// The text at `index`; empty outside the list.
  const std::string& List(int index) const;
  const std::vector<std::string>& Items() const { return items_; }
  /// Adds at `index` (or at the end, or at its sorted place when Sorted).
  void AddItem(std::string text, int index = -1);
  void RemoveItem(int index);
  void Clear();
  /// The selected row; -1 when none.
  int ListIndex() const { return listIndex_; }
  /// Selects a row (-1 selects none); a change raises onClick, as a click would.
  void SetListIndex(int index);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool on);

  std::function<void()> onClick;
  std::function<void()> onDblClick;
  /// The user selected a row (the backend already shows it).
  void SelectedByUser(int index);
  void DoubleClickedByUser() { Raise(onDblClick); }

 protected:
  /// Replaces all rows; keeps the selection only when `keepSelection` names a row.
  void ReplaceItems(std::vector<std::string> items, int keepSelection);

 private:
  std::vector<std::string> items_;
  int listIndex_ = -1;
  bool sorted_ = false;
};

/// Lists the files of Path() whose names match Pattern(), sorted by name. Folders are
/// never listed; hidden and system files only when asked for.
class FileListBox : public ListBox {
 public:
  FileListBox(Container& parent, std::string name, platform::Files& files, int index = -1);
  ControlKind Kind() const override { return ControlKind::FileListBox; }

  const std::string& Path() const { return path_; }
  /// Sets the folder and re-reads the list. A folder that cannot be listed gives an
  /// empty list (never an error).
  void SetPath(std::string path);
  /// One or more wildcard patterns separated by ';' ("*.zeq"); '*' and '?' as the
  /// platform's, letters compared without case. Re-reads the list.
  const std::string& Pattern() const { return pattern_; }
  void SetPattern(std::string pattern);
  bool ShowHidden() const { return showHidden_; }
  void SetShowHidden(bool on);
  bool ShowSystem() const { return showSystem_; }
  void SetShowSystem(bool on);
  /// Reads the folder again; the selection stays on the same name when it is still listed.
  void Refresh();
  /// The selected file's name; empty when none is selected.
  std::string FileName() const;

 private:
  platform::Files* files_;
  std::string path_;
  std::string pattern_ = "*.*";
  bool showHidden_ = false;
  bool showSystem_ = false;
};

/// True when `name` matches the wildcard `pattern` ('*' any run, '?' one character;
/// ASCII letters without case; "*.*" matches every name, as on Windows).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace ui
