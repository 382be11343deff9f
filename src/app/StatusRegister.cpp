// The user-status window.
#include "app/StatusRegister.h"

#include "app/Application.h"
#include "app/WindowHelpers.h"
#include "views/Artwork.h"
#include "views/Fonts.h"

namespace app {

// Shows the names of the logged-on user and the computer in a small borderless window. The
// constructor places the controls and leaves Label3 and Label4 without text; the load handler has
// FillUserStatus write both lines. The button only hides the window, so the form and its texts
// remain for the next showing.
StatusRegister::StatusRegister(Application& app) : Form(app.Runtime(), "StatusRegister"), app_(app) {
  SetCaption("用户状态");
  SetBorder(ui::FormBorder::None);
  SetShowInTaskbar(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  SetClientSize({320, 190});

  Picture1.Move(0, 0, 320, 190);
  Picture1.SetBackColor(gfx::colors::White);
  Label1.Move(16, 16, 200, 20);
  Label1.SetFont(views::Points(12, true));
  Label1.SetForeColor(views::art::kBandBlue);
  Image1.Move(256, 8, 48, 48);
  Image1.SetBackColor(gfx::colors::White);
  Image1.SetPicture(views::art::EmblemIcon(48));
  Frame1.Move(16, 62, 286, 72);
  Frame1.SetBackColor(gfx::colors::White);
  // Positions count from the parent box: 12 + 264 = 276 keeps both lines inside the frame's width
  // of 286.
  Label3.Move(12, 22, 264, 14);
  Label4.Move(12, 44, 264, 14);
  for (ui::Label* l : {&Label1, &Label3, &Label4}) l->SetBackColor(gfx::colors::White);
  // The user's and the computer's names are data: an '&' in them shows as it is.
  for (ui::Label* data : {&Label3, &Label4}) data->SetUseMnemonic(false);
  Abutton1.Move(120, 146, 80, 30);

  onLoad = [this] { Form_Load(); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
}

// FillUserStatus takes its target from the application's StatusForm(), not from this object, so it
// fills the window that the application holds.
void StatusRegister::Form_Load() { FillUserStatus(app_); }

}  // namespace app
