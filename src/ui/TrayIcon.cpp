// The tray icon model: added through the backend's peer, mouse messages as events.
#include "ui/TrayIcon.h"

#include "ui/Runtime.h"

namespace ui {

TrayIcon::TrayIcon(Runtime& runtime) : runtime_(&runtime) {}

TrayIcon::~TrayIcon() { Remove(); }

void TrayIcon::SetTip(std::string tip) {
  tip_ = std::move(tip);
  if (peer_) peer_->Update();
}

void TrayIcon::SetIcon(Icon icon) {
  icon_ = std::move(icon);
  if (peer_) peer_->Update();
}

void TrayIcon::Add() {
  if (!peer_) peer_ = runtime_->GetBackend().CreateTrayPeer(*this);
}

void TrayIcon::Remove() { peer_.reset(); }

void TrayIcon::MouseMessage(TrayMouse message) {
  if (!onMouse) return;
  auto handler = onMouse;
  runtime_->Dispatch([&] { handler(message); });
}

}  // namespace ui
