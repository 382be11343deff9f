// The program's progress bar as a control of a form.
#include "views/ProgressBarView.h"

namespace views {

ProgressBarView::ProgressBarView() : bar_(*this) {
  bar_.SetColor(kBarColor);
  bar_.SetColor2(kBarColor);
}

void ProgressBarView::Attach(ui::CustomControlSite* site) {
  CustomControl::Attach(site);
  if (site) bar_.Resize(site->ClientSize());
}

void ProgressBarView::Invalidate() {
  if (Site()) Site()->Invalidate();
}

void ProgressBarView::RequestSize(gfx::Size size) {
  if (Site()) Site()->RequestSize(size);
}

void ProgressBarView::SetRegion(std::optional<gfx::Region> region) {
  if (Site()) Site()->SetRegion(std::move(region));
}

}  // namespace views
