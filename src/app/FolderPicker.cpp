// The shell's folder picker.
#include "app/FolderPicker.h"

#include "app/TextHelpers.h"

namespace app {

std::string BrowseForFolder(ui::Runtime& runtime, const ui::Form* owner, const std::string& title) {
  return CutAtNul(runtime.BrowseForFolder(owner, title));
}

}  // namespace app
