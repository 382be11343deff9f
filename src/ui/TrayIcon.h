// The program's icon in the notification area: tip, icon, and the mouse messages
// that happen over it, delivered as events.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/Backend.h"
#include "ui/Icon.h"

namespace ui {

class Runtime;

/// Mouse messages over the tray icon, numbered as the platform's mouse messages.
enum class TrayMouse {
  Move = 512,
  LeftDown = 513,
  LeftUp = 514,
  LeftDoubleClick = 515,
  RightDown = 516,
  RightUp = 517,
  RightDoubleClick = 518,
};

class TrayIcon {
 public:
  explicit TrayIcon(Runtime& runtime);
  /// Removes the icon from the notification area.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  Runtime& GetRuntime() const { return *runtime_; }
  const std::string& Tip() const { return tip_; }
  /// The tip; the platform shows at most 63 characters of it.
  void SetTip(std::string tip);
  const Icon& GetIcon() const { return icon_; }
  void SetIcon(Icon icon);

  /// Puts the icon into the notification area; adding it again changes nothing.
  void Add();
  void Remove();
  bool IsAdded() const { return peer_ != nullptr; }
  /// The backend's side while the icon is added.
  TrayPeer* Peer() const { return peer_.get(); }

  std::function<void(TrayMouse message)> onMouse;
  /// A mouse message over the icon (from the backend, or a test).
  void MouseMessage(TrayMouse message);

 private:
  Runtime* runtime_;
  std::string tip_;
  Icon icon_;
  std::unique_ptr<TrayPeer> peer_;
};

}  // namespace ui
