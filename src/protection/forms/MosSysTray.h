// The tray routine: hides the protection console and puts its icon into the
// notification area.
#pragma once

#include "protection/forms/FrmTest.h"
#include "ui/FormSlot.h"

namespace protection {

/// Hides the console (loading it first when it is not loaded: its load shows it),
/// sets the icon's tip and picture and adds it. Adding an icon that is already in
/// the notification area changes nothing.
void AddTrayIcon(FrmTest& console);
void AddTrayIcon(ui::FormSlot<FrmTest>& console);

}  // namespace protection
