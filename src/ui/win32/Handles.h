// RAII owners for the handles the Win32 backend makes: windows, GDI objects,
// icons, menus and image lists.
#pragma once

#include <utility>

#include <windows.h>
#include <commctrl.h>

namespace ui::win32 {

template <class H, class Traits>
class Owned {
 public:
  Owned() = default;
  explicit Owned(H h) : h_(h) {}
  ~Owned() { Reset(); }
  Owned(Owned&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
  Owned& operator=(Owned&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, H{});
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  H Get() const { return h_; }
  explicit operator bool() const { return h_ != H{}; }
  /// Gives up ownership (for handles that the system takes over).
  H Release() { return std::exchange(h_, H{}); }
  void Reset(H h = H{}) {
    if (h_) Traits::Close(h_);
    h_ = h;
  }

 private:
  H h_{};
};

struct WindowTraits {
  static void Close(HWND h) { DestroyWindow(h); }
};
struct IconTraits {
  static void Close(HICON h) { DestroyIcon(h); }
};
struct MenuTraits {
  static void Close(HMENU h) { DestroyMenu(h); }
};
struct ImageListTraits {
  static void Close(HIMAGELIST h) { ImageList_Destroy(h); }
};

struct FontTraits {
  static void Close(HFONT h) { DeleteObject(h); }
};
struct BrushTraits {
  static void Close(HBRUSH h) { DeleteObject(h); }
};

using OwnedWindow = Owned<HWND, WindowTraits>;
using OwnedFont = Owned<HFONT, FontTraits>;
using OwnedBrush = Owned<HBRUSH, BrushTraits>;
using OwnedIcon = Owned<HICON, IconTraits>;
using OwnedMenu = Owned<HMENU, MenuTraits>;
using OwnedImageList = Owned<HIMAGELIST, ImageListTraits>;

}  // namespace ui::win32
