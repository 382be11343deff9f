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
  void Notify(const NMHDR& header) override;

 private:
  void ApplyOwn(const Change& change) override;
  void ApplyColumns();
  void Fill();
  void InsertRow(int row);
  void UpdateRow(int row);
  void RebuildImageList();

  ListView& list_;
  OwnedImageList images_;
};

}  // namespace ui::win32
