// Holds a form through its life: made and loaded on first use, kept while hidden,
// and made afresh after an unload (the windows' code relies on each of these).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "ui/Form.h"
#include "ui/Runtime.h"

namespace ui {

/// Usage: `ui::FormSlot<About> about{runtime, [&] { return std::make_unique<About>(runtime); }};`
/// then `about->Show()` or `about.Get().Label1...`.
template <class T>
class FormSlot {
 public:
  using Factory = std::function<std::unique_ptr<T>()>;
  FormSlot(Runtime& runtime, Factory factory) : runtime_(&runtime), factory_(std::move(factory)) {}
  ~FormSlot() { Reset(); }
  FormSlot(const FormSlot&) = delete;
  FormSlot& operator=(const FormSlot&) = delete;

  /// The form, made and loaded when there is none. Touching the form from its own
  /// onLoad returns the same instance.
  T& Get() {
    if (!form_) {
      form_ = factory_();
      T* form = form_.get();
      form->SetUnloadedHook([this, form] { Retire(form); });
      form->Load();
      return *form;
    }
    return *form_;
  }
  T* operator->() { return &Get(); }
  T& operator*() { return Get(); }

  /// The form when one is made, without making it.
  T* IfLoaded() const { return form_.get(); }
  bool IsLoaded() const { return form_ != nullptr; }
  /// Unloads the form if it is loaded; the next Get makes a fresh one.
  void Unload() {
    if (form_) form_->Unload(UnloadMode::FormCode);
  }

 private:
  void Retire(T* form) {
    if (form_.get() != form) return;
    runtime_->DisposeLater(std::unique_ptr<Form>(form_.release()));
  }
  void Reset() {
    if (!form_) return;
    form_->SetUnloadedHook({});
    if (form_->IsLoaded()) form_->Unload(UnloadMode::AppWindows);
    runtime_->DisposeLater(std::unique_ptr<Form>(form_.release()));
  }

  Runtime* runtime_;
  Factory factory_;
  std::unique_ptr<T> form_;
};

}  // namespace ui
