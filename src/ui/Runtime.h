// The program's user-interface runtime: the backend, the event loop, message boxes,
// the folder picker, the loaded forms, and the bookkeeping of running events.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/EventLoop.h"
#include "ui/MessageBox.h"
#include "ui/Types.h"

namespace ui {

class Form;

class Runtime {
 public:
  /// `appTitle` is the caption of a message box given none.
  Runtime(Backend& backend, std::string appTitle);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Backend& GetBackend() const { return *backend_; }
  EventLoop& Loop() { return loop_; }

  /// Lets pending input, timers and painting run, then returns. Handlers run by it
  /// may call it again.
  void DoEvents();
  /// True when user input waits (a long loop may yield only then).
  bool InputPending() const { return loop_.InputPending(); }
  std::int64_t NowMs() const { return loop_.NowMs(); }

  const std::string& AppTitle() const { return appTitle_; }
  void SetAppTitle(std::string title) { appTitle_ = std::move(title); }

  /// Shows a modal box and returns the button chosen. With no caption the box shows
  /// the application's title. Timers and other events keep running while it is up.
  MsgBoxResult MsgBox(std::string text, MsgBoxButtons buttons = MsgBoxButtons::Ok, MsgBoxIcon icon = MsgBoxIcon::None,
                      std::optional<std::string> caption = std::nullopt, const Form* owner = nullptr);
  /// The folder picker; the empty text on cancel or failure.
  std::string BrowseForFolder(const Form* owner, const std::string& title);
  Size ScreenSize() const { return backend_->ScreenSize(); }

  /// Loaded forms, in the order they loaded.
  const std::vector<Form*>& LoadedForms() const { return loaded_; }
  /// The form that was activated last and is still loaded and visible; none otherwise.
  Form* ActiveForm() const { return active_; }

  /// Ends the program: the loop's Run returns `code` once the running handlers return.
  void End(int code = 0);
  bool EndRequested() const { return endRequested_; }

  /// Runs `f` as an event of the program. Forms unloaded meanwhile are destroyed
  /// only once no event handler is running any more.
  template <class F>
  void Dispatch(F&& f);
  /// How many event handlers are running (nested through DoEvents).
  int EventDepth() const { return eventDepth_; }

  /// Keeps an unloaded form alive until no handler runs, then destroys it.
  void DisposeLater(std::unique_ptr<Form> form);

 private:
  friend class Form;
  void FormLoaded(Form& form);
  void FormUnloaded(Form& form);
  void FormActivated(Form& form);
  void FormHidden(Form& form);
  void EventFinished();
  void CollectDisposed();

  Backend* backend_;
  EventLoop loop_;
  std::string appTitle_;
  std::vector<Form*> loaded_;
  Form* active_ = nullptr;
  std::vector<std::unique_ptr<Form>> disposed_;
  bool collectPosted_ = false;
  int eventDepth_ = 0;
  bool endRequested_ = false;
};

template <class F>
void Runtime::Dispatch(F&& f) {
  struct Scope {
    Runtime& runtime;
    explicit Scope(Runtime& r) : runtime(r) { ++runtime.eventDepth_; }
    ~Scope() { runtime.EventFinished(); }
  } scope(*this);
  f();
}

}  // namespace ui
