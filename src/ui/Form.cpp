// Form lifecycle (load, show, hide, unload) and form properties.
#include "ui/Form.h"

#include <algorithm>

#include "ui/Runtime.h"

namespace ui {

Form::Form(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) { caption_ = name_; }

Form::~Form() {
  if (loaded_) {
    peer_.reset();
    loaded_ = false;
    runtime_->FormUnloaded(*this);
  }
}

void Form::NotifyForm(FormProperty p) {
  if (peer_) peer_->FormChanged(p);
}

void Form::Load() {
  if (loaded_ || loading_) return;
  loading_ = true;
  peer_ = runtime_->GetBackend().CreateFormPeer(*this);
  loaded_ = true;
  runtime_->FormLoaded(*this);
  if (startPosition_ == StartUpPosition::CenterScreen) {
    Size screen = runtime_->ScreenSize();
    Size outer = OuterSize();
    MoveTo((screen.width - outer.width) / 2, (screen.height - outer.height) / 2);
  }
  ForEachControl(*this, [](Control& c) { c.FormLoadStateChanged(); });
  if (onLoad) {
    auto handler = onLoad;
    runtime_->Dispatch([&] { handler(); });
  }
  loading_ = false;
}

bool Form::Unload(UnloadMode mode) {
  if (!loaded_ || unloading_) return true;
  if (onQueryUnload) {
    bool cancel = false;
    auto handler = onQueryUnload;
    runtime_->Dispatch([&] { handler(cancel, mode); });
    // At the program's end a form cannot refuse.
    if (cancel && mode != UnloadMode::AppWindows) return false;
  }
  if (!loaded_) return true;  // the query handler unloaded the form itself
  unloading_ = true;
  if (onUnload) {
    auto handler = onUnload;
    runtime_->Dispatch([&] { handler(); });
  }
  if (IsActive()) DeactivatedByBackend();
  visible_ = false;
  loaded_ = false;
  ForEachControl(*this, [](Control& c) { c.FormLoadStateChanged(); });
  peer_.reset();
  runtime_->FormUnloaded(*this);
  unloading_ = false;
  if (unloadedHook_) {
    auto hook = unloadedHook_;
    hook();
  }
  return true;
}

void Form::Show() {
  if (!loaded_) Load();
  if (!loaded_) return;  // the form unloaded itself while loading
  if (!visible_) {
    visible_ = true;
    NotifyForm(FormProperty::Visible);
  }
  if (peer_) peer_->Activate();
}

void Form::Hide() {
  if (!loaded_) Load();
  if (!loaded_ || !visible_) return;
  visible_ = false;
  NotifyForm(FormProperty::Visible);
  if (IsActive()) DeactivatedByBackend();
}

bool Form::IsActive() const { return runtime_->ActiveForm() == this; }

void Form::SetCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  NotifyForm(FormProperty::Caption);
}

void Form::SetBorder(FormBorder b) {
  border_ = b;
  NotifyForm(FormProperty::Style);
}
void Form::SetControlBox(bool on) {
  controlBox_ = on;
  NotifyForm(FormProperty::Style);
}
void Form::SetMinButton(bool on) {
  minButton_ = on;
  NotifyForm(FormProperty::Style);
}
void Form::SetMaxButton(bool on) {
  maxButton_ = on;
  NotifyForm(FormProperty::Style);
}
void Form::SetShowInTaskbar(bool on) {
  showInTaskbar_ = on;
  NotifyForm(FormProperty::Style);
}

void Form::SetTopmost(bool on) {
  topmost_ = on;
  // Told even when unchanged: making a window topmost also brings it forward.
  NotifyForm(FormProperty::Topmost);
}

void Form::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  NotifyForm(FormProperty::Enabled);
}

void Form::SetBackColor(Color c) {
  if (backColor_ == c) return;
  backColor_ = c;
  NotifyForm(FormProperty::BackColor);
}

void Form::SetIcon(Icon icon) {
  icon_ = std::move(icon);
  NotifyForm(FormProperty::Icon);
}

void Form::SetPointer(MousePointer p) {
  if (pointer_ == p) return;
  pointer_ = p;
  NotifyForm(FormProperty::MousePointer);
}

void Form::MoveTo(int left, int top) {
  if (left_ == left && top_ == top) return;
  left_ = left;
  top_ = top;
  NotifyForm(FormProperty::Bounds);
}

void Form::SetClientSize(Size s) {
  if (clientSize_ == s) return;
  clientSize_ = s;
  NotifyForm(FormProperty::Bounds);
}

Size Form::OuterSize() const { return peer_ ? peer_->OuterSize() : clientSize_; }

void Form::PopupMenu(Menu& menu) {
  if (!loaded_) Load();
  if (peer_) peer_->PopupMenu(menu);
}

void Form::CloseByUser() { Unload(UnloadMode::FormControlMenu); }

void Form::ActivatedByBackend() {
  if (!loaded_ || IsActive()) return;
  if (Form* previous = runtime_->ActiveForm()) previous->DeactivatedByBackend();
  runtime_->FormActivated(*this);
  if (onActivate) {
    auto handler = onActivate;
    runtime_->Dispatch([&] { handler(); });
  }
}

void Form::DeactivatedByBackend() {
  if (!IsActive()) return;
  runtime_->FormHidden(*this);
  if (onDeactivate) {
    auto handler = onDeactivate;
    runtime_->Dispatch([&] { handler(); });
  }
}

void Form::BoundsChangedByBackend(int left, int top, Size client) {
  left_ = left;
  top_ = top;
  clientSize_ = client;
}

}  // namespace ui
