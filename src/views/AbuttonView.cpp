// The skinned button as a control of a form.
#include "views/AbuttonView.h"

#include "ui/Types.h"

namespace views {
namespace {

controls::MouseButton ToButton(ui::MouseButton b) { return static_cast<controls::MouseButton>(static_cast<int>(b)); }

}  // namespace

AbuttonView::AbuttonView(std::string caption) : button_(caption, *this, ui::DefaultFont()) {
  button_.SetButtonStyle(controls::Abutton::Style::Glass);
  button_.SetCaption(std::move(caption));
  button_.onClick = [this] {
    if (onClick) onClick();
  };
}

void AbuttonView::Attach(ui::CustomControlSite* site) {
  CustomControl::Attach(site);
  if (site) {
    button_.SetEnabled(site->IsEnabled());
    ui::Size size = site->ClientSize();
    if (size.width > 0 && size.height > 0) button_.Resize(size);
  }
}

void AbuttonView::Resized(ui::Size size) {
  if (size != button_.GetSize()) button_.Resize(size);
}

void AbuttonView::PointerMove(const ui::PointerEvent& e) {
  button_.PointerMoved(e.position, static_cast<controls::MouseButton>(e.buttonsHeld), e.modifiers);
}

void AbuttonView::PointerDown(const ui::PointerEvent& e) {
  // A press arrives without a move first when it is posted to the window (a
  // driver, a touch): the button must know it is hovered to take the press.
  if (!button_.IsHovering()) button_.PointerMoved(e.position, controls::MouseButton::None, e.modifiers);
  button_.PointerPressed(e.position, ToButton(e.button), e.modifiers);
}

void AbuttonView::PointerUp(const ui::PointerEvent& e) {
  button_.PointerReleased(e.position, ToButton(e.button), e.modifiers);
}

void AbuttonView::DoubleClick(const ui::PointerEvent& e) {
  button_.PointerDoubleClicked(e.position, ToButton(e.button), e.modifiers);
}

void AbuttonView::Invalidate() {
  if (Site()) Site()->Invalidate();
}

void AbuttonView::SetCapture(bool capture) {
  if (Site()) Site()->SetCapture(capture);
}

bool AbuttonView::HasCapture() const { return Site() && Site()->HasCapture(); }

void AbuttonView::RequestSize(gfx::Size size) {
  if (Site()) Site()->RequestSize(size);
}

void AbuttonView::SetRegion(std::optional<gfx::Region> region) {
  if (Site()) Site()->SetRegion(std::move(region));
}

void AbuttonView::SetCursor(controls::Cursor cursor) {
  if (Site()) Site()->SetCursor(cursor == controls::Cursor::Hand ? ui::MousePointer::Hand : ui::MousePointer::Default);
}

}  // namespace views
