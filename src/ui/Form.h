// A window of the program: a class whose members are its controls. It loads on
// first use, stays loaded while hidden, and its unloading resets it (see FormSlot).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/Control.h"
#include "ui/Icon.h"
#include "ui/Types.h"

namespace ui {

class Menu;
class Runtime;

/// Why a form is being unloaded.
enum class UnloadMode { FormControlMenu = 0, FormCode = 1, AppWindows = 2 };

class Form : public Container {
 public:
  Form(Runtime& runtime, std::string name);
  ~Form() override;

  Form& OwnerForm() override { return *this; }
  const std::string& Name() const { return name_; }
  Runtime& GetRuntime() const { return *runtime_; }

  // --- Lifecycle -------------------------------------------------------------
  bool IsLoaded() const { return loaded_; }
  /// Makes the native window (hidden), starts the enabled timers and raises onLoad.
  /// Nothing happens when the form is loaded already or its load is under way.
  void Load();
  /// Raises onQueryUnload (which may cancel) and onUnload, stops the timers and
  /// destroys the native window. A form held by a FormSlot is then reset: the next
  /// use makes a fresh instance. Returns false when the unload was cancelled.
  bool Unload(UnloadMode mode = UnloadMode::FormCode);
  /// Loads when needed, makes the form visible, and brings it forward (a form that
  /// is already visible is only brought forward). Modeless: returns at once.
  void Show();
  /// Hides the form; it stays loaded and keeps its state. Loads it when needed.
  void Hide();
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible ? Show() : Hide(); }
  bool IsActive() const;

  // --- Properties ------------------------------------------------------------
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  FormBorder Border() const { return border_; }
  void SetBorder(FormBorder b);
  bool ControlBox() const { return controlBox_; }
  void SetControlBox(bool on);
  bool MinButton() const { return minButton_; }
  void SetMinButton(bool on);
  bool MaxButton() const { return maxButton_; }
  void SetMaxButton(bool on);
  bool ShowInTaskbar() const { return showInTaskbar_; }
  void SetShowInTaskbar(bool on);
  StartUpPosition StartPosition() const { return startPosition_; }
  void SetStartPosition(StartUpPosition p) { startPosition_ = p; }
  /// Kept above the windows of other programs.
  bool Topmost() const { return topmost_; }
  void SetTopmost(bool on);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c);
  const Icon& GetIcon() const { return icon_; }
  void SetIcon(Icon icon);
  MousePointer Pointer() const { return pointer_; }
  void SetPointer(MousePointer p);

  /// Outer position on the screen, in pixels.
  int Left() const { return left_; }
  int Top() const { return top_; }
  void MoveTo(int left, int top);
  /// Size of the client area (where the controls sit), in pixels.
  Size ClientSize() const { return clientSize_; }
  void SetClientSize(Size s);
  /// Outer size (frame and title bar included): the backend's answer when loaded,
  /// the client size otherwise.
  Size OuterSize() const;

  /// Top-level menus, in creation order; visible ones form the menu bar.
  const std::vector<Menu*>& Menus() const { return menus_; }
  /// Shows `menu`'s items as a popup at the pointer (loading the form when needed);
  /// returns once the popup has closed and a chosen item's Click has run.
  void PopupMenu(Menu& menu);

  // --- Events ----------------------------------------------------------------
  std::function<void()> onLoad;
  std::function<void(bool& cancel, UnloadMode mode)> onQueryUnload;
  std::function<void()> onUnload;
  std::function<void()> onActivate;
  std::function<void()> onDeactivate;

  // --- For backends and slots ------------------------------------------------
  FormPeer* Peer() const { return peer_.get(); }
  /// The user pressed the close box (or chose Close): query, then unload.
  void CloseByUser();
  /// The backend reports that the form became (or stopped being) the active window.
  void ActivatedByBackend();
  void DeactivatedByBackend();
  /// The backend moved or sized the window (the user dragged it).
  void BoundsChangedByBackend(int left, int top, Size client);
  /// Called once the form has unloaded; FormSlot resets itself through it.
  void SetUnloadedHook(std::function<void()> hook) { unloadedHook_ = std::move(hook); }

 private:
  friend class Menu;
  friend class Control;
  void NotifyForm(FormProperty p);

  Runtime* runtime_;
  std::string name_;
  std::unique_ptr<FormPeer> peer_;
  bool loaded_ = false;
  bool loading_ = false;
  bool unloading_ = false;
  bool visible_ = false;
  std::string caption_;
  FormBorder border_ = FormBorder::Sizable;
  bool controlBox_ = true;
  bool minButton_ = true;
  bool maxButton_ = true;
  bool showInTaskbar_ = true;
  StartUpPosition startPosition_ = StartUpPosition::WindowsDefault;
  bool topmost_ = false;
  bool enabled_ = true;
  Color backColor_ = gfx::SystemColor(gfx::sys::ButtonFace);
  Icon icon_;
  MousePointer pointer_ = MousePointer::Default;
  int left_ = 0;
  int top_ = 0;
  Size clientSize_{320, 240};
  std::vector<Menu*> menus_;
  std::function<void()> unloadedHook_;
};

}  // namespace ui
