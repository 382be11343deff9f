// What a backend provides to the model: the loop, the dialogs, and a peer per
// loaded form and per tray icon that mirrors the model onto the screen.
#pragma once

#include <memory>
#include <string>

#include "ui/EventLoop.h"
#include "ui/Icon.h"
#include "ui/MessageBox.h"
#include "ui/Types.h"

namespace ui {

class Control;
class Form;
class Menu;
struct Change;
class TrayIcon;

/// Which property of a form changed.
enum class FormProperty { Caption, Visible, Bounds, Topmost, BackColor, Icon, MousePointer, Menus, Style, Enabled };

/// The backend's side of one loaded form and all its controls and menus.
class FormPeer {
 public:
  virtual ~FormPeer() = default;
  virtual void FormChanged(FormProperty p) = 0;
  /// Brings the form forward and makes it the active window.
  virtual void Activate() = 0;
  virtual void ControlChanged(Control& c, const Change& change) = 0;
  /// A control made after the form loaded (control arrays) or about to go away.
  virtual void ControlAdded(Control& c) = 0;
  virtual void ControlRemoved(Control& c) = 0;
  /// Shows `menu`'s visible items as a popup at the pointer and returns when it closes;
  /// the chosen item's Click runs before that.
  virtual void PopupMenu(Menu& menu) = 0;
  /// The form's outer size (frame, title bar and menu bar included) for its client size.
  virtual Size OuterSize() const = 0;
};

/// The backend's side of a tray icon that has been added.
class TrayPeer {
 public:
  virtual ~TrayPeer() = default;
  /// The tip or the icon changed.
  virtual void Update() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual EventLoopImplementation& LoopImplementation() = 0;
  virtual MessageBoxService& MessageBoxes() = 0;
  virtual FolderPicker& Folders() = 0;
  /// Makes the native side of a form that is loading (its window stays hidden).
  virtual std::unique_ptr<FormPeer> CreateFormPeer(Form& form) = 0;
  /// Adds the tray icon to the notification area; the peer's end removes it.
  virtual std::unique_ptr<TrayPeer> CreateTrayPeer(TrayIcon& icon) = 0;
  /// The primary screen's size in pixels.
  virtual Size ScreenSize() const = 0;
  /// The first icon of the file at `path` (an executable's own, in the small size):
  /// empty when the file has none or cannot be read.
  virtual Icon FileSmallIcon(const std::string& path) {
    (void)path;
    return {};
  }
};

}  // namespace ui
