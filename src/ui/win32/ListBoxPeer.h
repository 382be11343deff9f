// The peer of a list box or file list box: a list box window holding the same rows
// and selection as the model.
#pragma once

#include "ui/ListBox.h"
#include "ui/win32/ControlPeer.h"

#include <windows.h>

namespace ui::win32 {

class ListBoxPeer final : public NativeControl {
 public:
  ListBoxPeer(FormWindow& form, ListBox& list, HWND parent, int id);
  void Command(WORD code) override;

 private:
  void ApplyOwn(const Change& change) override;
  void ApplyContents() override { Fill(); }
  void Fill();
  void ApplySelection();

  ListBox& list_;
};

}  // namespace ui::win32
