// The Win32 backend: real windows for forms and controls (common controls v6),
// message boxes, the shell's folder picker and the tray icon.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include <windows.h>

#include "base/win32/OwnedHandle.h"
#include "ui/Backend.h"
#include "ui/win32/Win32Loop.h"

namespace ui {
class Control;
class Form;
class Menu;
class TrayIcon;
}  // namespace ui

namespace ui::win32 {

class Backend final : public ui::Backend, private MessageBoxService, private FolderPicker {
 public:
  /// Initialises the common controls (list views, tooltips) and COM for the folder picker.
  Backend();
  ~Backend() override;

  EventLoopImplementation& LoopImplementation() override { return loop_; }
  MessageBoxService& MessageBoxes() override { return *this; }
  ui::FolderPicker& Folders() override { return *this; }
  std::unique_ptr<FormPeer> CreateFormPeer(Form& form) override;
  std::unique_ptr<TrayPeer> CreateTrayPeer(TrayIcon& icon) override;
  Size ScreenSize() const override;
  /// ExtractIconExW's first small icon.
  Icon FileSmallIcon(const std::string& path) override;

  /// A font for `font`, made once and kept for the backend's life.
  HFONT FontFor(const gfx::Font& font);
  /// A solid brush in the (resolved) colour, made once and kept.
  HBRUSH BrushFor(Color color);
  /// The RGB value of a model colour (system colours looked up now).
  static COLORREF Resolve(Color color);
  /// A hidden top-level window that owns forms shown without a taskbar button.
  HWND HiddenOwner() const { return owner_.Get(); }

 private:
  MsgBoxResult Show(const MessageBoxRequest& request) override;
  std::string Browse(const Form* owner, const std::string& title) override;

  Loop loop_;
  base::win32::OwnedWindow owner_;
  bool oleInitialised_ = false;
  std::map<std::tuple<std::string, double, int, bool, bool, bool, bool>, base::win32::OwnedFont> fonts_;
  std::map<COLORREF, base::win32::OwnedBrush> brushes_;
};

/// The native window of a loaded form; none when it is not loaded.
HWND WindowOf(const Form& form);
/// The native window of a control of a loaded form; none for controls without one
/// (timers, lines) or when the form is not loaded.
HWND WindowOf(const Control& control);
/// The command id of a menu item of a loaded form's menu bar; 0 when it has none.
UINT CommandOf(const Menu& item);

}  // namespace ui::win32
