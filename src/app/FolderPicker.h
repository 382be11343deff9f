// The shell's folder picker.
#pragma once

#include <string>

#include "ui/Form.h"
#include "ui/Runtime.h"

namespace app {

/// Shows the folder picker owned by `owner` with `title` above the tree and returns
/// the chosen folder's full path; the empty text on cancel, for a virtual folder
/// (one without a file-system path) and on any failure. Events go on meanwhile.
std::string BrowseForFolder(ui::Runtime& runtime, const ui::Form* owner, const std::string& title);

}  // namespace app
