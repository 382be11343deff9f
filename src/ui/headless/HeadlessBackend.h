// The headless backend: renders nothing. A virtual clock drives the timers, message
// boxes and the folder picker answer from a script and are recorded, popups and
// tray icons are recorded, and a test can run an action "during" a long handler
// (at its next DoEvents).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/EventLoop.h"
#include "ui/MessageBox.h"

namespace ui::headless {

/// The loop on a virtual clock. Nothing happens between calls unless the test
/// advances the clock or pumps.
class Loop final : public EventLoopImplementation {
 public:
  void Pump() override;
  /// Runs until Quit, moving the clock to each next timer; returns Quit's code, or
  /// -1 when nothing is left that could ever run.
  int Run() override;
  void Quit(int code) override;
  void StartTimer(Timer& timer) override;
  void StopTimer(Timer& timer) override;
  std::int64_t NowMs() const override { return now_; }
  bool InputPending() const override { return !input_.empty() || !during_.empty(); }
  void Post(std::function<void()> action) override { posted_.push_back(std::move(action)); }

  /// Moves the clock forward by `ms`, stopping at every timer that falls due on the
  /// way and at the end to run what is pending (as an idle program would).
  void Advance(std::int64_t ms);
  /// Runs `action` at the next Pump (the next DoEvents of a running handler, or the
  /// test's next Pump/Advance): how input arrives while a long handler runs.
  void DuringNextPump(std::function<void()> action) { during_.push_back(std::move(action)); }
  /// Queues user input; it runs at the next pump and counts for InputPending.
  void QueueInput(std::function<void()> action) { input_.push_back(std::move(action)); }
  /// How far the clock moves at each DoEvents (0 by default): lets time pass inside
  /// long handlers so that timers fall due meanwhile.
  void SetPumpTimeStep(std::int64_t ms) { pumpStep_ = ms; }
  /// Runs pending actions and due timers without moving the clock.
  void RunPending();
  bool QuitRequested() const { return quit_; }
  /// DoEvents calls made so far.
  std::int64_t PumpCount() const { return pumps_; }
  /// When the timer falls due next; -1 when it is not running.
  std::int64_t NextDue(const Timer& timer) const;

 private:
  void RunQueues();
  void RunDueTimers();
  std::int64_t now_ = 0;
  std::int64_t pumpStep_ = 0;
  std::int64_t pumps_ = 0;
  std::map<Timer*, std::int64_t> timers_;  // next due time
  std::deque<std::function<void()>> during_;
  std::deque<std::function<void()>> input_;
  std::deque<std::function<void()>> posted_;
  bool quit_ = false;
  int quitCode_ = 0;
};

/// One message box as it was shown.
struct ShownBox {
  std::string text;
  std::string caption;
  MsgBoxButtons buttons;
  MsgBoxIcon icon;
  std::string ownerName;  ///< the owning form's name; empty for none
  MsgBoxResult answer;
  bool scripted;           ///< false: nobody scripted an answer, the default button was taken
  std::int64_t shownAtMs;  ///< on the virtual clock
};

/// A scripted answer: the button, how long the box stays up (the clock runs and
/// timers fire meanwhile), and an action to run while it is up.
struct BoxAnswer {
  MsgBoxResult answer;
  std::int64_t openForMs = 0;
  std::function<void()> whileOpen;
};

/// One popup menu as it was shown.
struct ShownPopup {
  std::string formName;
  std::string menuName;
  std::vector<std::string> visibleItems;  ///< captions of the visible items, in order
};

class Backend final : public ui::Backend, private MessageBoxService, private FolderPicker {
 public:
  Backend();
  ~Backend() override;

  EventLoopImplementation& LoopImplementation() override { return loop_; }
  MessageBoxService& MessageBoxes() override { return *this; }
  ui::FolderPicker& Folders() override { return *this; }
  std::unique_ptr<FormPeer> CreateFormPeer(Form& form) override;
  std::unique_ptr<TrayPeer> CreateTrayPeer(TrayIcon& icon) override;
  Size ScreenSize() const override { return screen_; }
  /// The icon SetFileIcon gave the path (compared exactly), else none.
  Icon FileSmallIcon(const std::string& path) override;

  Loop& GetLoop() { return loop_; }
  /// The icon FileSmallIcon gives for `path`.
  void SetFileIcon(std::string path, Icon icon) { fileIcons_[std::move(path)] = std::move(icon); }
  void SetScreenSize(Size s) { screen_ = s; }

  // --- Message boxes ---
  /// Answers for the next boxes, in order. A box with no scripted answer takes its
  /// default button; an answer that is not one of the box's buttons is refused the same way.
  void AnswerNextBox(BoxAnswer answer) { boxScript_.push_back(std::move(answer)); }
  void AnswerNextBox(MsgBoxResult answer) { AnswerNextBox(BoxAnswer{answer, 0, {}}); }
  const std::vector<ShownBox>& Boxes() const { return boxes_; }
  void ClearBoxes() { boxes_.clear(); }
  /// Boxes up at this moment (nested boxes count each).
  int OpenBoxes() const { return openBoxes_; }

  // --- Folder picker ---
  void AnswerNextFolderPicker(std::string path) { folderScript_.push_back(std::move(path)); }
  /// Titles of the pickers shown so far.
  const std::vector<std::string>& FolderPickerTitles() const { return folderTitles_; }

  // --- Popup menus ---
  /// The item (by name) to choose in the next popup; an unknown name chooses nothing.
  void ChooseInNextPopup(std::string itemName) { popupScript_.push_back(std::move(itemName)); }
  const std::vector<ShownPopup>& Popups() const { return popups_; }

  // --- Tray ---
  /// Tray icons added and not removed, in the order they were added.
  const std::vector<TrayIcon*>& TrayIcons() const { return trays_; }
  /// How many times a tray icon was put into the notification area.
  int TrayAdds() const { return trayAdds_; }

  /// Forms visible now, from the bottom to the top of the window order.
  std::vector<Form*> VisibleForms() const;

 private:
  class FormPeerImpl;
  class TrayPeerImpl;
  MsgBoxResult Show(const MessageBoxRequest& request) override;
  std::string Browse(const Form* owner, const std::string& title) override;
  void BringToTop(Form& form);
  void Forget(Form& form);

  Loop loop_;
  Size screen_{1024, 768};
  std::deque<BoxAnswer> boxScript_;
  std::vector<ShownBox> boxes_;
  int openBoxes_ = 0;
  std::deque<std::string> folderScript_;
  std::vector<std::string> folderTitles_;
  std::deque<std::string> popupScript_;
  std::vector<ShownPopup> popups_;
  std::vector<TrayIcon*> trays_;
  int trayAdds_ = 0;
  std::vector<Form*> zOrder_;  // loaded forms, bottom first
  std::map<std::string, Icon> fileIcons_;
};

}  // namespace ui::headless
