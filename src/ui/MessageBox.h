// Modal message boxes: what a box shows, what the user answers, and the service
// that shows them (real boxes on Windows; scripted answers in the headless backend).
#pragma once

#include <string>

namespace ui {

class Form;

/// The buttons of a box, numbered as the platform numbers them.
enum class MsgBoxButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
/// The icon of a box: Critical is the error icon, Exclamation the warning icon.
enum class MsgBoxIcon { None = 0, Critical = 0x10, Question = 0x20, Exclamation = 0x30, Information = 0x40 };
/// The button the user chose, numbered as the platform numbers it.
enum class MsgBoxResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
  std::string text;
  std::string caption;  ///< already resolved: the application's title when the caller gave none
  MsgBoxButtons buttons = MsgBoxButtons::Ok;
  MsgBoxIcon icon = MsgBoxIcon::None;
  const Form* owner = nullptr;  ///< the form the box belongs to; none for the active one
};

/// The first button of a set: what Enter chooses, and the answer when a box cannot be shown.
MsgBoxResult DefaultAnswer(MsgBoxButtons buttons);
/// The answer that closing the box (Escape, close box) gives: Cancel where the set
/// has it, No for Yes/No, Ok for a lone OK, Abort... never (such a box cannot be closed).
MsgBoxResult DismissAnswer(MsgBoxButtons buttons);
/// True when `answer` is one of the buttons of `buttons`.
bool IsAnswerOf(MsgBoxButtons buttons, MsgBoxResult answer);

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  /// Shows the box and returns when it is closed; events (timers, painting) go on
  /// meanwhile. A box that cannot be shown gives DefaultAnswer(request.buttons).
  virtual MsgBoxResult Show(const MessageBoxRequest& request) = 0;
};

/// The shell's folder picker.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  /// Shows the picker owned by `owner` with `title` above the tree and returns the
  /// chosen folder's full path; the empty text on cancel, for a folder that has no
  /// file-system path, and on any failure. Modal: events go on meanwhile.
  virtual std::string Browse(const Form* owner, const std::string& title) = 0;
};

}  // namespace ui
