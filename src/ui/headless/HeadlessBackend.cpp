// Headless backend: the virtual-clock loop, scripted dialogs, and peers that only
// keep the order of the forms and the tray icons.
#include "ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <set>

#include "ui/Form.h"
#include "ui/Menu.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

namespace ui::headless {

// ---------------------------------------------------------------------------
// Loop

void Loop::Pump() {
  ++pumps_;
  now_ += pumpStep_;
  RunPending();
}

void Loop::RunPending() {
  RunQueues();
  RunDueTimers();
}

void Loop::RunQueues() {
  // Actions meant for "the next pump" run once; ones they add wait for the pump after.
  auto during = std::move(during_);
  during_.clear();
  for (auto& action : during) action();
  // Input and posted actions are drained the way a message queue is, with a bound
  // so that an action that keeps re-posting itself cannot hang a test.
  for (int guard = 0; guard < 100000 && (!input_.empty() || !posted_.empty()); ++guard) {
    auto& queue = !input_.empty() ? input_ : posted_;
    auto action = std::move(queue.front());
    queue.pop_front();
    action();
  }
}

void Loop::RunDueTimers() {
  std::set<Timer*> fired;
  while (true) {
    Timer* next = nullptr;
    std::int64_t due = 0;
    for (auto& [timer, at] : timers_) {
      if (at > now_ || fired.count(timer)) continue;
      if (!next || at < due) {
        next = timer;
        due = at;
      }
    }
    if (!next) return;
    fired.insert(next);
    // Ticks missed while the program was busy collapse into this one, as the
    // platform's timer messages do.
    std::int64_t interval = std::max(1, next->Interval());
    timers_[next] = due + ((now_ - due) / interval + 1) * interval;
    next->Tick();
  }
}

void Loop::Advance(std::int64_t ms) {
  std::int64_t target = now_ + std::max<std::int64_t>(ms, 0);
  while (true) {
    std::int64_t earliest = -1;
    for (auto& [timer, at] : timers_)
      if (earliest < 0 || at < earliest) earliest = at;
    if (earliest < 0 || earliest > target) break;
    now_ = std::max(now_, earliest);
    RunPending();
  }
  // A handler run on the way may have moved the clock past the target already.
  now_ = std::max(now_, target);
  RunPending();
}

int Loop::Run() {
  quit_ = false;
  while (!quit_) {
    if (!during_.empty() || !input_.empty() || !posted_.empty()) {
      RunQueues();
      continue;
    }
    if (timers_.empty()) return -1;
    std::int64_t earliest = timers_.begin()->second;
    for (auto& [timer, at] : timers_) earliest = std::min(earliest, at);
    now_ = std::max(now_, earliest);
    RunDueTimers();
  }
  return quitCode_;
}

void Loop::Quit(int code) {
  quit_ = true;
  quitCode_ = code;
}

void Loop::StartTimer(Timer& timer) { timers_[&timer] = now_ + timer.Interval(); }

void Loop::StopTimer(Timer& timer) { timers_.erase(&timer); }

std::int64_t Loop::NextDue(const Timer& timer) const {
  auto it = timers_.find(const_cast<Timer*>(&timer));
  return it == timers_.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------
// Peers

class Backend::FormPeerImpl final : public FormPeer {
 public:
  FormPeerImpl(Backend& backend, Form& form) : backend_(backend), form_(form) { backend_.zOrder_.push_back(&form_); }
  ~FormPeerImpl() override { backend_.Forget(form_); }

  void FormChanged(FormProperty p) override {
    if (p == FormProperty::Topmost && form_.Topmost()) backend_.BringToTop(form_);
  }
  void Activate() override {
    backend_.BringToTop(form_);
    form_.ActivatedByBackend();
  }
  void ControlChanged(Control&, const Change&) override {}
  void ControlAdded(Control&) override {}
  void ControlRemoved(Control&) override {}

  void PopupMenu(Menu& menu) override {
    ShownPopup shown{form_.Name(), menu.Name(), {}};
    for (Menu* item : menu.Items())
      if (item->Visible()) shown.visibleItems.push_back(item->Caption());
    backend_.popups_.push_back(std::move(shown));
    if (backend_.popupScript_.empty()) return;
    std::string choice = std::move(backend_.popupScript_.front());
    backend_.popupScript_.pop_front();
    for (Menu* item : menu.Items())
      if (item->Name() == choice && item->Visible() && item->Enabled() && !item->IsSeparator()) {
        item->Click();
        return;
      }
  }

  Size OuterSize() const override {
    Size client = form_.ClientSize();
    // Classic metrics: a 3-pixel frame, an 18-pixel title bar (tool windows 15),
    // a 19-pixel menu bar.
    int frame = 0, title = 0;
    switch (form_.Border()) {
      case FormBorder::None: break;
      case FormBorder::FixedToolWindow:
      case FormBorder::SizableToolWindow:
        frame = 3;
        title = 15;
        break;
      default:
        frame = 3;
        title = 18;
        break;
    }
    bool menuBar = std::any_of(form_.Menus().begin(), form_.Menus().end(), [](Menu* m) { return m->Visible(); });
    return Size{client.width + 2 * frame, client.height + 2 * frame + title + (menuBar ? 19 : 0)};
  }

 private:
  Backend& backend_;
  Form& form_;
};

class Backend::TrayPeerImpl final : public TrayPeer {
 public:
  TrayPeerImpl(Backend& backend, TrayIcon& icon) : backend_(backend), icon_(icon) {
    backend_.trays_.push_back(&icon_);
    ++backend_.trayAdds_;
  }
  ~TrayPeerImpl() override {
    auto& trays = backend_.trays_;
    trays.erase(std::remove(trays.begin(), trays.end(), &icon_), trays.end());
  }
  void Update() override {}

 private:
  Backend& backend_;
  TrayIcon& icon_;
};

// ---------------------------------------------------------------------------
// Backend

Backend::Backend() = default;
Backend::~Backend() = default;

std::unique_ptr<FormPeer> Backend::CreateFormPeer(Form& form) { return std::make_unique<FormPeerImpl>(*this, form); }

std::unique_ptr<TrayPeer> Backend::CreateTrayPeer(TrayIcon& icon) {
  return std::make_unique<TrayPeerImpl>(*this, icon);
}

void Backend::BringToTop(Form& form) {
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &form), zOrder_.end());
  zOrder_.push_back(&form);
}

void Backend::Forget(Form& form) { zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), &form), zOrder_.end()); }

std::vector<Form*> Backend::VisibleForms() const {
  std::vector<Form*> visible;
  for (Form* f : zOrder_)
    if (f->Visible()) visible.push_back(f);
  // Topmost windows stay above the others.
  std::stable_partition(visible.begin(), visible.end(), [](Form* f) { return !f->Topmost(); });
  return visible;
}

MsgBoxResult Backend::Show(const MessageBoxRequest& request) {
  ShownBox shown{request.text,
                 request.caption,
                 request.buttons,
                 request.icon,
                 request.owner ? request.owner->Name() : std::string(),
                 DefaultAnswer(request.buttons),
                 false,
                 loop_.NowMs()};
  BoxAnswer script{shown.answer, 0, {}};
  if (!boxScript_.empty()) {
    script = std::move(boxScript_.front());
    boxScript_.pop_front();
    if (IsAnswerOf(request.buttons, script.answer)) {
      shown.answer = script.answer;
      shown.scripted = true;
    }
  }
  MsgBoxResult answer = shown.answer;
  boxes_.push_back(std::move(shown));
  // While the box is up the program's events go on: timers tick, input arrives.
  ++openBoxes_;
  struct Close {
    int& open;
    ~Close() { --open; }
  } close{openBoxes_};
  if (script.whileOpen) script.whileOpen();
  if (script.openForMs > 0) loop_.Advance(script.openForMs);
  return answer;
}

std::string Backend::Browse(const Form*, const std::string& title) {
  folderTitles_.push_back(title);
  if (folderScript_.empty()) return {};
  std::string path = std::move(folderScript_.front());
  folderScript_.pop_front();
  return path;
}

Icon Backend::FileSmallIcon(const std::string& path) {
  const auto found = fileIcons_.find(path);
  return found == fileIcons_.end() ? Icon{} : found->second;
}

}  // namespace ui::headless
