// The program's progress bar as a control of a form: hosts controls::ProgressBar in
// a ui::CustomHost (`ui::Hosted<ProgressBarView> P2{Picture1, "P2"}`).
#pragma once

#include "controls/ProgressBar.h"
#include "ui/CustomControl.h"

namespace views {

/// Both colours start as RGB 49, 106, 197 (12937777), the colour every bar of the
/// program uses; everything else keeps the bar's defaults (style 0, 0 to 100).
class ProgressBarView final : public ui::CustomControl, private controls::Host {
 public:
  static constexpr gfx::Color kBarColor = 12937777;

  ProgressBarView();

  controls::ProgressBar& Bar() { return bar_; }
  const controls::ProgressBar& Bar() const { return bar_; }
  int Value() const { return bar_.Value(); }
  void SetValue(int value) { bar_.SetValue(value); }
  int Max() const { return bar_.Max(); }

  void Attach(ui::CustomControlSite* site) override;
  void Paint(gfx::Canvas& canvas) override { bar_.Paint(canvas); }
  void Resized(ui::Size size) override { bar_.Resize(size); }

 private:
  void Invalidate() override;
  void SetCapture(bool) override {}
  bool HasCapture() const override { return false; }
  void RequestSize(gfx::Size size) override;
  void SetRegion(std::optional<gfx::Region> region) override;
  void SetCursor(controls::Cursor) override {}

  controls::ProgressBar bar_;
};

}  // namespace views
