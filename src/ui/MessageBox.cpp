// Answers that depend only on a box's set of buttons.
#include "ui/MessageBox.h"

namespace ui {

MsgBoxResult DefaultAnswer(MsgBoxButtons buttons) {
  switch (buttons) {
    case MsgBoxButtons::Ok:
    case MsgBoxButtons::OkCancel: return MsgBoxResult::Ok;
    case MsgBoxButtons::AbortRetryIgnore: return MsgBoxResult::Abort;
    case MsgBoxButtons::YesNoCancel:
    case MsgBoxButtons::YesNo: return MsgBoxResult::Yes;
    case MsgBoxButtons::RetryCancel: return MsgBoxResult::Retry;
  }
  return MsgBoxResult::Ok;
}

MsgBoxResult DismissAnswer(MsgBoxButtons buttons) {
  switch (buttons) {
    case MsgBoxButtons::Ok: return MsgBoxResult::Ok;
    case MsgBoxButtons::YesNo: return MsgBoxResult::No;
    case MsgBoxButtons::AbortRetryIgnore: return MsgBoxResult::Abort;
    default: return MsgBoxResult::Cancel;
  }
}

bool IsAnswerOf(MsgBoxButtons buttons, MsgBoxResult answer) {
  using R = MsgBoxResult;
  switch (buttons) {
    case MsgBoxButtons::Ok: return answer == R::Ok;
    case MsgBoxButtons::OkCancel: return answer == R::Ok || answer == R::Cancel;
    case MsgBoxButtons::AbortRetryIgnore: return answer == R::Abort || answer == R::Retry || answer == R::Ignore;
    case MsgBoxButtons::YesNoCancel: return answer == R::Yes || answer == R::No || answer == R::Cancel;
    case MsgBoxButtons::YesNo: return answer == R::Yes || answer == R::No;
    case MsgBoxButtons::RetryCancel: return answer == R::Retry || answer == R::Cancel;
  }
  return false;
}

}  // namespace ui
