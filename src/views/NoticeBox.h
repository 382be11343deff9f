// Shows, as message boxes of a window, the boxes that the engines describe.
#pragma once

#include "ui/Form.h"
#include "ui/MessageBox.h"
#include "views/Notice.h"

namespace views {

/// The box icon that stands for a notice's icon.
ui::MsgBoxIcon BoxIconOf(NoticeIcon icon);

/// Shows `notice` as a modal box owned by `owner`, with `buttons`, and returns the
/// button chosen. A notice without a caption shows the application's title. A box
/// that cannot be shown gives the first button of the set.
ui::MsgBoxResult ShowNotice(ui::Form& owner, const Notice& notice, ui::MsgBoxButtons buttons = ui::MsgBoxButtons::Ok);

}  // namespace views
