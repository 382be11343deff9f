// The looks the main window's panels share.
#include "app/panels/PanelLayout.h"

#include "views/Artwork.h"
#include "views/Fonts.h"

namespace app::layout {

// Gives the panels a common heading style and a common white, borderless box. PanelBox puts each
// box at the same place and size, so the panels overlap and their visibility decides which one is
// seen.
void Heading(ui::Label& label, int left, int top, int width) {
  label.Move(left, top, width, 24);
  label.SetFont(views::Points(14, true));
  label.SetForeColor(views::art::kBandBlue);
}

void PanelBox(ui::PictureBox& box) {
  box.Move(kNavWidth, 0, kPanelWidth, kHeight);
  box.SetBorder(ui::BorderStyle::None);
  box.SetBackColor(kWhite);
}

}  // namespace app::layout
