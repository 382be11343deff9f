// Labels, text boxes, check boxes and command buttons on static, edit and button windows.
#include "ui/win32/BasicControlPeers.h"

#include "ui/Form.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Wide.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>

namespace ui::win32 {

// ---------------------------------------------------------------------------
// Label

LabelPeer::LabelPeer(FormWindow& form, Label& label, HWND parent, int id)
    : NativeControl(form, label, parent, id, L"STATIC", SS_NOTIFY, 0, label.Caption()), label_(label) {}

void LabelPeer::Command(WORD code) {
  if (code == STN_CLICKED) label_.Click();
  if (code == STN_DBLCLK) label_.DblClick();
}

Color LabelPeer::Background() const {
  if (label_.Background() != BackStyle::Transparent) return label_.BackColor();
  Control* parent = label_.Parent().AsControl();
  return parent ? parent->BackColor() : label_.OwnerForm().BackColor();
}

void LabelPeer::ApplyOwn(const Change& change) {
  HWND h = Window();
  switch (change.property) {
    case Property::Caption:
    case Property::Text:
      SetText(h, label_.Caption());
      // A transparent label leaves its old text behind unless the parent repaints.
      if (label_.Background() == BackStyle::Transparent) {
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
        InvalidateRect(GetParent(h), &r, TRUE);
      }
      break;
    case Property::Alignment:
    case Property::Style: {
      DWORD align = label_.Align() == Alignment::Center  ? SS_CENTER
                    : label_.Align() == Alignment::Right ? SS_RIGHT
                    : label_.WordWrap()                  ? SS_LEFT
                                                         : SS_LEFTNOWORDWRAP;
      const DWORD prefix = label_.UseMnemonic() ? 0 : SS_NOPREFIX;
      const DWORD border = label_.Border() == BorderStyle::FixedSingle ? WS_BORDER : 0;
      SetStyleBits(SS_TYPEMASK | SS_NOPREFIX | WS_BORDER, align | prefix | border);
      RefreshFrame();
      InvalidateRect(h, nullptr, TRUE);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Text box

namespace {
DWORD EditEdge(const TextBox& box) { return box.Border() == BorderStyle::FixedSingle ? WS_EX_CLIENTEDGE : 0; }
}  // namespace

TextBoxPeer::TextBoxPeer(FormWindow& form, TextBox& box, HWND parent, int id)
    : NativeControl(form, box, parent, id, L"EDIT", WS_TABSTOP, EditEdge(box), box.Text()), box_(box) {}

void TextBoxPeer::Command(WORD code) {
  if (code == EN_CHANGE) box_.TypedByUser(GetText(Window()));
}

void TextBoxPeer::ApplyOwn(const Change& change) {
  switch (change.property) {
    case Property::Caption:
    case Property::Text: SetText(Window(), box_.Text()); break;
    case Property::Alignment:
    case Property::Style: ApplyStyle(); break;
    default: break;
  }
}

void TextBoxPeer::ApplyStyle() {
  HWND h = Window();
  // Multi-line and its scroll bar are fixed when an edit control is made: remake it.
  const LONG_PTR current = GetWindowLongPtrW(h, GWL_STYLE);
  const bool isMulti = (current & ES_MULTILINE) != 0;
  const bool hasScrollBar = (current & WS_VSCROLL) != 0;
  if (isMulti != box_.MultiLine() || (isMulti && hasScrollBar != box_.VerticalScrollBar())) {
    DWORD style =
        WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP |
        (box_.MultiLine() ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | (box_.VerticalScrollBar() ? WS_VSCROLL : 0)
                          : ES_AUTOHSCROLL) |
        (box_.Visible() ? WS_VISIBLE : 0);
    HWND made = CreateWindowExW(EditEdge(box_), L"EDIT", Wide(box_.Text()).c_str(), style, box_.Left(), box_.Top(),
                                box_.Width(), box_.Height(), GetParent(h),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(h))),
                                GetModuleHandleW(nullptr), nullptr);
    if (made) ReplaceWindow(made);
  } else if (!isMulti) {
    SetStyleBits(ES_AUTOHSCROLL, ES_AUTOHSCROLL);
  }
  h = Window();
  const LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
  const LONG_PTR edged = (ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE)) | static_cast<LONG_PTR>(EditEdge(box_));
  if (edged != ex) {
    SetWindowLongPtrW(h, GWL_EXSTYLE, edged);
    RefreshFrame();
  }
  SendMessageW(h, EM_SETREADONLY, box_.Locked(), 0);
}

// ---------------------------------------------------------------------------
// Check box

CheckBoxPeer::CheckBoxPeer(FormWindow& form, CheckBox& box, HWND parent, int id)
    : NativeControl(form, box, parent, id, L"BUTTON", WS_TABSTOP | BS_3STATE, 0, box.Caption()), box_(box) {}

void CheckBoxPeer::Command(WORD code) {
  if (code == BN_CLICKED) box_.Click();
}

void CheckBoxPeer::ApplyOwn(const Change& change) {
  switch (change.property) {
    case Property::Caption:
    case Property::Text: SetText(Window(), box_.Caption()); break;
    case Property::Value: {
      CheckState s = box_.Value();
      SendMessageW(Window(), BM_SETCHECK,
                   s == CheckState::Checked  ? BST_CHECKED
                   : s == CheckState::Grayed ? BST_INDETERMINATE
                                             : BST_UNCHECKED,
                   0);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Command button

CommandButtonPeer::CommandButtonPeer(FormWindow& form, CommandButton& button, HWND parent, int id)
    : NativeControl(form, button, parent, id, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, button.Caption()),
      button_(button) {}

void CommandButtonPeer::Command(WORD code) {
  if (code == BN_CLICKED) button_.Click();
}

void CommandButtonPeer::ApplyOwn(const Change& change) {
  switch (change.property) {
    case Property::Caption:
    case Property::Text: SetText(Window(), button_.Caption()); break;
    case Property::Alignment:
    case Property::Style:
      SetStyleBits(BS_TYPEMASK, button_.IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      InvalidateRect(Window(), nullptr, TRUE);
      break;
    default: break;
  }
}

}  // namespace ui::win32
