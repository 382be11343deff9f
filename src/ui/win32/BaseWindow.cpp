// The backend's window class and its window procedure.
#include "ui/win32/BaseWindow.h"

namespace ui::win32 {

namespace {
constexpr wchar_t kClassName[] = L"KestrixWindow";
}  // namespace

ATOM BaseWindow::ClassAtom() {
  static ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &BaseWindow::Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  return atom;
}

std::exception_ptr BaseWindow::pending_;

BaseWindow::~BaseWindow() {
  if (HWND h = hwnd_.Get()) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
}

bool BaseWindow::Create(DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int width, int height,
                        HWND parent, HMENU idOrMenu) {
  ClassAtom();
  HWND h = CreateWindowExW(exStyle, kClassName, title, style, x, y, width, height, parent, idOrMenu,
                           GetModuleHandleW(nullptr), this);
  if (!h) return false;
  if (hwnd_.Get() != h) hwnd_.Reset(h);  // normally already stored at WM_NCCREATE
  return true;
}

BaseWindow* BaseWindow::FromHwnd(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (GetClassLongPtrW(hwnd, GCW_ATOM) != ClassAtom()) return nullptr;
  return reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void BaseWindow::RethrowPending() {
  if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

LRESULT BaseWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return Default(msg, wParam, lParam); }

LRESULT CALLBACK BaseWindow::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
  BaseWindow* self = nullptr;
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<BaseWindow*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_.Reset(hwnd);
  } else {
    self = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The window is gone: the owner must not destroy it again.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_.Release();
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  try {
    return self->HandleMessage(msg, wParam, lParam);
  } catch (...) {
    if (!pending_) pending_ = std::current_exception();
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace ui::win32
