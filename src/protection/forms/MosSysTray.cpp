// The tray routine of the protection console.
#include "protection/forms/MosSysTray.h"

namespace protection {

void AddTrayIcon(FrmTest& console) {
  console.Hide();
  ui::TrayIcon& tray = console.SysTray();
  tray.SetTip(kTrayTip);
  tray.SetIcon(console.GetIcon());
  tray.Add();
}

void AddTrayIcon(ui::FormSlot<FrmTest>& console) { AddTrayIcon(console.Get()); }

}  // namespace protection
