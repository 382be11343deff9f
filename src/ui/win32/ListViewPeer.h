// The peer of a list view: a report-view common control kept row for row with the
// model, its image list, and the user's clicks, checks and selection.
#pragma once

#include "ui/ListView.h"
#include "ui/win32/ControlPeer.h"
#include "ui/win32/OwnedImageList.h"

#include <windows.h>

namespace ui::win32 {

class ListViewPeer final : public NativeControl {
 public:
  ListViewPeer(FormWindow& form, ListView& list, HWND parent, int id);
  ~ListViewPeer() override;
  LRESULT Notify(const NMHDR& header) override;

 private:
  static LRESULT CALLBACK Subclassed(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
  /// A release after the rows moved under the press (a fill that let events run while
  /// the button was held): the control would take the row now at the pressed place
  /// for the pressed one, so the release may not change the selection.
  LRESULT ReleaseAfterRowsMoved(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
  void ApplyOwn(const Change& change) override;
  void ApplyColumns();
  void Fill();
  void InsertRow(int row);
  void UpdateRow(int row);
  void RebuildImageList();

  ListView& list_;
  OwnedImageList images_;
  /// The window the press watch is installed on (it outlives this peer when the form's
  /// window takes it down).
  HWND watched_ = nullptr;
  /// Counts changes of the control's rows or of their order.
  unsigned rowChanges_ = 0;
  unsigned rowChangesAtPress_ = 0;
  bool holdSelection_ = false;
};

}  // namespace ui::win32
