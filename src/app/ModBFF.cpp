// The shell's folder picker.
#include "app/ModBFF.h"

#include "app/ModScanning.h"

namespace app {

std::string BrowseForFolder(ui::Runtime& runtime, const ui::Form* owner, const std::string& title) {
  return CutAtNul(runtime.BrowseForFolder(owner, title));
}

}  // namespace app
