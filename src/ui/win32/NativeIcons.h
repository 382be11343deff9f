// Icons between the model and Windows: wrapping an HICON for the model, and making
// an HICON from any model icon.
#pragma once

#include <windows.h>

#include "base/win32/OwnedHandle.h"
#include "ui/Icon.h"

namespace ui::win32 {

/// A platform icon carried by the model; owns its HICON.
class NativeIconHandle final : public NativeIcon {
 public:
  explicit NativeIconHandle(HICON icon) : icon_(icon) {}
  HICON Get() const { return icon_.Get(); }

 private:
  base::win32::OwnedIcon icon_;
};

/// A model icon holding `icon` (taken over: destroyed with the last copy).
Icon WrapIcon(HICON icon);

/// A new HICON for `icon`: a copy of a platform icon, the program's icon resource,
/// or the pixels (with their transparent colour). Empty when there is nothing to make
/// it from or the system refuses. `width` and `height` size resources (0: their own).
base::win32::OwnedIcon MakeIcon(const Icon& icon, int width = 0, int height = 0);

}  // namespace ui::win32
