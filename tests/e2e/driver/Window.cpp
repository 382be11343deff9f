// Finding and reading windows of another process without ever waiting unbounded.
#include "Window.h"

#include <cstdio>

namespace e2e {

namespace {

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  int n = GetClassNameW(hwnd, name, 256);
  return std::wstring(name, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring CaptionOf(HWND hwnd) {
  // For another process's window GetWindowTextW reads the system's copy and sends
  // nothing, so matching never blocks on a hung program.
  int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int n = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

std::string Quoted(const std::wstring& text) { return "\"" + Utf8(text) + "\""; }

}  // namespace

bool Match::Matches(HWND hwnd) const {
  if (visibleOnly && !IsWindowVisible(hwnd)) return false;
  if (controlId && GetDlgCtrlID(hwnd) != *controlId) return false;
  if (className && lstrcmpiW(ClassOf(hwnd).c_str(), className->c_str()) != 0) return false;
  if (text || textContains) {
    std::wstring caption = CaptionOf(hwnd);
    if (text && caption != *text) return false;
    if (textContains && caption.find(*textContains) == std::wstring::npos) return false;
  }
  return true;
}

std::string Match::Describe() const {
  std::string out;
  auto add = [&](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (className) add("class " + Quoted(*className));
  if (text) add("text " + Quoted(*text));
  if (textContains) add("text containing " + Quoted(*textContains));
  if (controlId) add("id " + std::to_string(*controlId));
  if (visibleOnly) add("visible");
  return out.empty() ? "any window" : "a window with " + out;
}

bool Window::Exists() const { return hwnd_ && IsWindow(hwnd_); }

DWORD Window::Pid() const {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd_, &pid);
  return pid;
}

std::wstring Window::ClassName() const { return ClassOf(hwnd_); }
int Window::ControlId() const { return GetDlgCtrlID(hwnd_); }
bool Window::IsVisible() const { return Exists() && IsWindowVisible(hwnd_); }
bool Window::IsEnabled() const { return Exists() && IsWindowEnabled(hwnd_); }
Window Window::Parent() const { return Window(GetAncestor(hwnd_, GA_PARENT)); }
std::wstring Window::Caption() const { return CaptionOf(hwnd_); }

void Window::RequireExists(const char* action) const {
  if (!Exists()) throw DriverError(std::string(action) + ": the window is gone (" + Describe() + ")");
}

RECT Window::ScreenRect() const {
  RequireExists("ScreenRect");
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return r;
}

SIZE Window::ClientSize() const {
  RequireExists("ClientSize");
  RECT r{};
  GetClientRect(hwnd_, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

LRESULT Window::Send(UINT message, WPARAM wParam, LPARAM lParam, Millis timeout) const {
  RequireExists("Send");
  DWORD_PTR result = 0;
  SetLastError(0);
  if (!SendMessageTimeoutW(hwnd_, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                           static_cast<UINT>(timeout.count()), &result)) {
    DWORD error = GetLastError();
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", message);
    throw DriverError(std::string("message ") + code + " got no answer within " + std::to_string(timeout.count()) +
                      " ms (the program hangs, or the window went): " + Describe() +
                      (error ? "; " + std::to_string(error) : std::string()));
  }
  return static_cast<LRESULT>(result);
}

void Window::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  RequireExists("Post");
  if (!PostMessageW(hwnd_, message, wParam, lParam))
    throw DriverError("cannot post a message to " + Describe() + ": error " + std::to_string(GetLastError()));
}

std::wstring Window::Text(Millis timeout) const {
  auto length = static_cast<size_t>(Send(WM_GETTEXTLENGTH, 0, 0, timeout));
  // The system copies WM_GETTEXT's buffer across processes; its length may grow
  // between the two messages, so leave room and cut at what was copied.
  std::wstring text(length + 64, L'\0');
  auto copied = static_cast<size_t>(Send(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), timeout));
  text.resize(std::min(copied, text.size() - 1));
  return text;
}

namespace {

struct Collect {
  const Match* match;
  std::vector<Window>* found;
  DWORD pid;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  auto* c = reinterpret_cast<Collect*>(param);
  if (c->match->Matches(hwnd)) c->found->push_back(Window(hwnd));
  return TRUE;
}

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM param) {
  auto* c = reinterpret_cast<Collect*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == c->pid && c->match->Matches(hwnd)) c->found->push_back(Window(hwnd));
  return TRUE;
}

}  // namespace

std::vector<Window> Window::FindChildren(const Match& match) const {
  std::vector<Window> found;
  if (!Exists()) return found;
  Collect c{&match, &found, 0};
  EnumChildWindows(hwnd_, CollectChild, reinterpret_cast<LPARAM>(&c));
  return found;
}

std::optional<Window> Window::TryChild(const Match& match) const {
  auto found = FindChildren(match);
  if (found.empty()) return std::nullopt;
  return found.front();
}

Window Window::Child(const Match& match) const {
  RequireExists("Child");
  if (auto w = TryChild(match)) return *w;
  throw DriverError("no child of " + Describe() + " is " + match.Describe() + "; its children:\n" +
                    DescribeChildren(*this));
}

Window Window::ChildById(int id) const {
  RequireExists("ChildById");
  HWND child = GetDlgItem(hwnd_, id);
  if (!child)
    throw DriverError("no child with id " + std::to_string(id) + " in " + Describe() + "; its children:\n" +
                      DescribeChildren(*this));
  return Window(child);
}

std::vector<Window> Window::DirectChildren() const {
  std::vector<Window> out;
  if (!Exists()) return out;
  for (HWND h = GetWindow(hwnd_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(Window(h));
  return out;
}

Window Window::ChildAt(size_t index) const {
  RequireExists("ChildAt");
  auto children = DirectChildren();
  if (index >= children.size())
    throw DriverError("no child at z-order index " + std::to_string(index) + " of " + Describe() + " (it has " +
                      std::to_string(children.size()) + ")");
  return children[index];
}

Window Window::WaitForChild(const Match& match, Millis timeout) const {
  return WaitFor<Window>(
      [&]() -> std::optional<Window> {
        RequireExists("WaitForChild");
        return TryChild(match);
      },
      timeout, match.Describe() + " inside " + Describe(), [&] { return "its children:\n" + DescribeChildren(*this); });
}

void Window::WaitForText(const std::wstring& expected, Millis timeout) const {
  std::wstring last;
  WaitUntil(
      [&] {
        last = Text();
        return last == expected;
      },
      timeout, "the text " + Quoted(expected) + " in " + Describe(), [&] { return "last text " + Quoted(last); });
}

void Window::WaitForVisible(bool visible, Millis timeout) const {
  WaitUntil([&] { return IsVisible() == visible; }, timeout,
            std::string(visible ? "showing " : "hiding ") + Describe());
}

void Window::WaitUntilGone(Millis timeout) const {
  std::string self = Describe();
  WaitUntil([&] { return !Exists(); }, timeout, "the end of " + self);
}

std::string Window::Describe() const {
  char handle[32];
  std::snprintf(handle, sizeof handle, "%p", static_cast<void*>(hwnd_));
  if (!Exists()) return std::string("window ") + handle + " (gone)";
  std::string out = std::string("window ") + handle + " class " + Quoted(ClassName()) + " caption " + Quoted(Caption());
  if (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD) out += " id " + std::to_string(ControlId());
  out += IsVisible() ? " visible" : " hidden";
  out += " pid " + std::to_string(Pid());
  return out;
}

std::vector<Window> TopWindows(DWORD pid, const Match& match) {
  std::vector<Window> found;
  Collect c{&match, &found, pid};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&c));
  return found;
}

Window WaitForTopWindow(DWORD pid, const Match& match, Millis timeout) {
  return WaitFor<Window>(
      [&]() -> std::optional<Window> {
        auto found = TopWindows(pid, match);
        if (found.empty()) return std::nullopt;
        return found.front();
      },
      timeout, "a top-level " + match.Describe() + " of process " + std::to_string(pid),
      [&] { return "its top-level windows:\n" + DescribeTopWindows(pid); });
}

std::string DescribeTopWindows(DWORD pid) {
  std::string out;
  for (const auto& w : TopWindows(pid)) out += "  " + w.Describe() + "\n";
  return out.empty() ? "  (none)\n" : out;
}

std::string DescribeChildren(const Window& parent) {
  std::string out;
  for (const auto& w : parent.FindChildren()) out += "  " + w.Describe() + "\n";
  return out.empty() ? "  (none)\n" : out;
}

}  // namespace e2e
