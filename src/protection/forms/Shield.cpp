// The alert window of real-time protection.
#include "protection/forms/Shield.h"

#include "base/Number.h"
#include "views/Artwork.h"
#include "views/Fonts.h"

namespace protection {

std::string FileActionText(FileAction action) {
  switch (action) {
    case FileAction::Quarantined: return kCleanedAction;
    case FileAction::CopiedOriginalKept: return kCopiedKeptAction;
    case FileAction::QuarantineFailed: return kQuarantineFailedAction;
    case FileAction::FileGone: return kFileGoneAction;
    case FileAction::KeptByRule: break;
  }
  return kKeptAction;
}

Shield::Shield(ui::Runtime& runtime, platform::Platform& platform) : Form(runtime, "Shield"), platform_(platform) {
  SetCaption("主动防御提醒");
  SetBorder(ui::FormBorder::FixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  SetIcon(views::art::EmblemIcon(32));
  Layout();
  onLoad = [this] { Form_Load(); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
}

void Shield::Layout() {
  for (ui::Label* data : {&lblProcRun, &lblFoundVir, &Label37, &lblPathText}) data->SetUseMnemonic(false);
  // Wide enough for a path of some depth; a longer one wraps onto a second line. The
  // threat name sits on the second line of its box, which is tall enough for both.
  SetClientSize({460, 270});
  Label10.Move(16, 12, 120, 22);
  Label10.SetFont(views::Points(14, true));
  Label11.Move(16, 36, 200, 16);
  Label9.Move(16, 64, 200, 18);
  Label9.SetFont(views::Points(10.5, true));
  Label9.SetForeColor(gfx::colors::Red);
  Label38.Move(16, 92, 96, 16);
  lblProcRun.Move(116, 92, 328, 16);
  lblFoundVir.Move(16, 116, 96, 16);
  Label37.Move(116, 116, 328, 16);
  Label1.Move(16, 140, 96, 16);
  TxVirus.Move(116, 136, 328, 48);
  TxVirus.SetMultiLine(true);
  TxVirus.SetLocked(true);
  TxVirus.SetBorder(ui::BorderStyle::None);
  TxVirus.SetForeColor(gfx::colors::Red);
  Label2.Move(16, 194, 96, 16);
  lblPathText.Move(116, 194, 328, 32);
  lblPathText.SetWordWrap(true);
  Abutton1.Move(364, 234, 80, 26);
}

void Shield::Form_Load() {
  platform_.shell().Beep(800, 80);
  platform_.shell().Beep(500, 80);
  SetTopmost(true);
}

void Shield::ShowDetection(const std::string& path, const std::string& threatName) {
  lblFoundVir.SetCaption(base::IncrementCaption(lblFoundVir.Caption()));
  lblPathText.SetCaption(path);
  // The previous detection's action must not stand beside this one's file.
  Label37.SetCaption({});
  TxVirus.SetText("\r\n" + threatName);
}

void Shield::ShowFileAction(FileAction action) { Label37.SetCaption(FileActionText(action)); }

}  // namespace protection
