// The main window's measures and the looks its right-hand panels share.
#pragma once

#include "gfx/Color.h"
#include "ui/BasicControls.h"

namespace app::layout {

/// The navigation column's width; the panels sit right of it.
inline constexpr int kNavWidth = 172;
inline constexpr int kPanelWidth = 605;
inline constexpr int kHeight = 412;
inline const gfx::Color kWhite = gfx::colors::White;

/// A panel's heading: 14-point bold in the band's blue.
void Heading(ui::Label& label, int left, int top, int width);
/// A right-hand panel: white, borderless, over the area right of the column.
void PanelBox(ui::PictureBox& box);

}  // namespace app::layout
