// On Windows the platform's system colours are the ones the system reports now.
#include "gfx/Color.h"

#include <windows.h>

namespace gfx {
namespace {

class LiveTable final : public SystemColors {
 public:
  // Read at each lookup so that a changed colour scheme shows at the next repaint.
  Color Lookup(int index) const override { return static_cast<Color>(::GetSysColor(index)); }
};

}  // namespace

const SystemColors& PlatformSystemColors() {
  static const LiveTable table;
  return table;
}

}  // namespace gfx
