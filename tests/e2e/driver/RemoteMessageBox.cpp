// Message boxes across processes: the dialog class, its text control and its buttons.
#include "RemoteMessageBox.h"

#include <algorithm>

#include "Input.h"

namespace e2e {

namespace {

// The message box's text control has this id on Windows and under Wine alike.
constexpr int kMessageTextId = 0xFFFF;

// Ordinary dialogs share this window class, so without a caption a visible dialog of another kind
// matches too.
Match BoxMatch(const std::optional<std::wstring>& caption) {
  Match m;
  m.className = L"#32770";
  m.text = caption;
  m.visibleOnly = true;
  return m;
}

}  // namespace

std::wstring MessageBoxWindow::Text() const { return dialog_.ChildById(kMessageTextId).Text(); }

std::vector<std::wstring> MessageBoxWindow::ButtonTexts() const {
  auto buttons = dialog_.FindChildren(Match{.className = L"Button", .visibleOnly = true});
  // Sorts into reading order, top to bottom and then left to right, whatever order the child
  // windows come in.
  std::sort(buttons.begin(), buttons.end(), [](const Window& a, const Window& b) {
    RECT ra = a.ScreenRect(), rb = b.ScreenRect();
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  std::vector<std::wstring> texts;
  for (const auto& b : buttons) texts.push_back(b.Caption());
  return texts;
}

// A hidden button counts as absent, matching ButtonTexts, which lists visible ones only.
bool MessageBoxWindow::HasButton(int id) const {
  HWND button = GetDlgItem(dialog_.Handle(), id);
  return button && IsWindowVisible(button);
}

void MessageBoxWindow::Press(int id, Millis timeout) const {
  // Testing first gives a failure message that lists the children the box does have.
  if (!HasButton(id))
    throw DriverError("the message box has no button with id " + std::to_string(id) + ": " + dialog_.Describe() +
                      "; its children:\n" + DescribeChildren(dialog_));
  ClickButton(dialog_.ChildById(id));
  // Returning only once the box has gone lets the caller look for the next one without finding
  // this one again.
  dialog_.WaitUntilGone(timeout);
}

std::vector<MessageBoxWindow> FindMessageBoxes(DWORD pid, const std::optional<std::wstring>& caption) {
  std::vector<MessageBoxWindow> boxes;
  // Takes one look without waiting, so the result may be empty; WaitForMessageBox is the one that
  // waits.
  for (const auto& w : TopWindows(pid, BoxMatch(caption))) boxes.emplace_back(w);
  return boxes;
}

MessageBoxWindow WaitForMessageBox(DWORD pid, const std::optional<std::wstring>& caption, Millis timeout) {
  return MessageBoxWindow(WaitForTopWindow(pid, BoxMatch(caption), timeout));
}

}  // namespace e2e
