// The one RAII owner for Windows handles and GDI objects, with the traits of every
// kind the program makes: kernel objects, find handles, windows, GDI objects,
// memory device contexts, icons, menus, local memory.
#pragma once

#include <utility>

#include <windows.h>

namespace base::win32 {

/// Owns one handle of the kind `Traits` describes: `Traits::Handle` is its type,
/// `Traits::IsNone(h)` tells the values that stand for no handle (the API's own
/// failure value included), `Traits::Close(h)` releases it and says whether that
/// worked. Moves, never copies.
template <class Traits>
class Owned {
 public:
  using Handle = typename Traits::Handle;

  Owned() = default;
  explicit Owned(Handle h) : h_(h) {}
  ~Owned() { Close(); }
  Owned(Owned&& o) noexcept : h_(std::exchange(o.h_, Handle{})) {}
  Owned& operator=(Owned&& o) noexcept {
    if (this != &o) Reset(std::exchange(o.h_, Handle{}));
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Handle Get() const { return h_; }
  explicit operator bool() const { return !Traits::IsNone(h_); }
  /// Gives up ownership (for handles that the system or another owner takes over).
  Handle Release() { return std::exchange(h_, Handle{}); }
  /// Closes the handle held (if any) and holds `h`.
  void Reset(Handle h = Handle{}) {
    Close();
    h_ = h;
  }
  /// Closes now; false only when there was a handle and closing it failed (a file's
  /// last write may fail there).
  bool Close() {
    const Handle h = std::exchange(h_, Handle{});
    return Traits::IsNone(h) || Traits::Close(h);
  }

 private:
  Handle h_{};
};

/// Handles for which null is the only "none".
template <class H>
struct NullIsNone {
  using Handle = H;
  static bool IsNone(H h) { return h == nullptr; }
};

/// Kernel objects (files, processes, threads, mutexes, snapshots): CreateFileW and
/// CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE, OpenProcess and
/// CreateMutexW with null, so both mean "none".
struct KernelHandleTraits {
  using Handle = HANDLE;
  static bool IsNone(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};

/// FindFirstFileW's search handles (INVALID_HANDLE_VALUE on failure).
struct FindHandleTraits {
  using Handle = HANDLE;
  static bool IsNone(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE h) { return FindClose(h) != FALSE; }
};

struct WindowTraits : NullIsNone<HWND> {
  static bool Close(HWND h) { return DestroyWindow(h) != FALSE; }
};

/// Any GDI object made by a Create… function: fonts, brushes, pens, bitmaps, regions.
template <class H>
struct GdiObjectTraits : NullIsNone<H> {
  static bool Close(H h) { return DeleteObject(h) != FALSE; }
};

/// Device contexts made by CreateCompatibleDC (not the ones GetDC lends).
struct MemoryDcTraits : NullIsNone<HDC> {
  static bool Close(HDC h) { return DeleteDC(h) != FALSE; }
};

/// The screen's device context as GetDC(nullptr) lends it.
struct ScreenDcTraits : NullIsNone<HDC> {
  static bool Close(HDC h) { return ReleaseDC(nullptr, h) != 0; }
};

struct IconTraits : NullIsNone<HICON> {
  static bool Close(HICON h) { return DestroyIcon(h) != FALSE; }
};

struct MenuTraits : NullIsNone<HMENU> {
  static bool Close(HMENU h) { return DestroyMenu(h) != FALSE; }
};

/// Memory the system allocated with LocalAlloc for the caller (FormatMessageW's
/// buffer, CommandLineToArgvW's array).
template <class P>
struct LocalMemoryTraits : NullIsNone<P> {
  static bool Close(P p) { return LocalFree(p) == nullptr; }
};

using OwnedHandle = Owned<KernelHandleTraits>;
using OwnedFindHandle = Owned<FindHandleTraits>;
using OwnedWindow = Owned<WindowTraits>;
using OwnedFont = Owned<GdiObjectTraits<HFONT>>;
using OwnedBrush = Owned<GdiObjectTraits<HBRUSH>>;
using OwnedPen = Owned<GdiObjectTraits<HPEN>>;
using OwnedBitmap = Owned<GdiObjectTraits<HBITMAP>>;
using OwnedRegion = Owned<GdiObjectTraits<HRGN>>;
using OwnedMemoryDc = Owned<MemoryDcTraits>;
using ScreenDc = Owned<ScreenDcTraits>;
using OwnedIcon = Owned<IconTraits>;
using OwnedMenu = Owned<MenuTraits>;
template <class P>
using OwnedLocalMemory = Owned<LocalMemoryTraits<P>>;

/// Selects a GDI object into a device context for the scope and puts the previous
/// one back at its end; the object itself stays with its owner, which must outlive
/// this.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object)
      : dc_(dc), old_(dc != nullptr && object != nullptr ? SelectObject(dc, object) : nullptr) {}
  ~Selection() {
    if (old_ != nullptr && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace base::win32
