// The owner of common-control image lists (the other handle kinds are in
// base/win32/OwnedHandle.h; this one needs commctrl.h).
#pragma once

#include "base/win32/OwnedHandle.h"

#include <windows.h>
#include <commctrl.h>

namespace ui::win32 {

struct ImageListTraits : base::win32::NullIsNone<HIMAGELIST> {
  static bool Close(HIMAGELIST h) { return ImageList_Destroy(h) != FALSE; }
};

using OwnedImageList = base::win32::Owned<ImageListTraits>;

}  // namespace ui::win32
