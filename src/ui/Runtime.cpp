// The runtime: dialogs with the application's title, loaded forms, and the
// deferred destruction of forms unloaded while handlers run.
#include "ui/Runtime.h"

#include <algorithm>

#include "ui/Form.h"

namespace ui {

Runtime::Runtime(Backend& backend, std::string appTitle)
    : backend_(&backend), loop_(backend.LoopImplementation()), appTitle_(std::move(appTitle)) {}

Runtime::~Runtime() { CollectDisposed(); }

void Runtime::DoEvents() { loop_.DoEvents(); }

MsgBoxResult Runtime::MsgBox(std::string text, MsgBoxButtons buttons, MsgBoxIcon icon,
                             std::optional<std::string> caption, const Form* owner) {
  MessageBoxRequest request;
  request.text = std::move(text);
  request.caption = caption ? std::move(*caption) : appTitle_;
  request.buttons = buttons;
  request.icon = icon;
  request.owner = owner;
  return backend_->MessageBoxes().Show(request);
}

std::string Runtime::BrowseForFolder(const Form* owner, const std::string& title) {
  return backend_->Folders().Browse(owner, title);
}

void Runtime::End(int code) {
  endRequested_ = true;
  loop_.Quit(code);
}

void Runtime::DisposeLater(std::unique_ptr<Form> form) {
  if (!form) return;
  disposed_.push_back(std::move(form));
  if (eventDepth_ == 0 && !collectPosted_) {
    collectPosted_ = true;
    loop_.Post([this] {
      collectPosted_ = false;
      if (eventDepth_ == 0) CollectDisposed();
    });
  }
}

void Runtime::FormLoaded(Form& form) { loaded_.push_back(&form); }

void Runtime::FormUnloaded(Form& form) {
  loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), &form), loaded_.end());
  if (active_ == &form) active_ = nullptr;
}

void Runtime::FormActivated(Form& form) { active_ = &form; }

void Runtime::FormHidden(Form& form) {
  if (active_ == &form) active_ = nullptr;
}

void Runtime::EventFinished() {
  if (--eventDepth_ != 0 || disposed_.empty() || collectPosted_) return;
  // Not here: the handler that unloaded the form may still be on the stack below us
  // (a member function of the form). The loop runs this once the stack has unwound.
  collectPosted_ = true;
  loop_.Post([this] {
    collectPosted_ = false;
    if (eventDepth_ == 0) CollectDisposed();
  });
}

void Runtime::CollectDisposed() {
  while (!disposed_.empty()) {
    auto doomed = std::move(disposed_);
    disposed_.clear();
    doomed.clear();
  }
}

}  // namespace ui
