// The native control ids that GUI tests drive Kestrix.exe by, as the Win32 backend
// gives them (ui/NativeControlIds.h; ui_win32_tests check that the backend keeps to
// that rule). Moving a control in its class changes them; this test makes that a
// visible decision (tools/list-control-ids prints them all).
#include <string>

#include "AppFixture.h"
#include "ui/NativeControlIds.h"

namespace app::testing {
namespace {

TEST_F(AppTest, MainWindowControlIdsStayPut) {
  ZEQ& z = app.MainWindow().Get();
  const ui::NativeControlIds ids(z);
  const std::pair<const ui::Control*, int> expected[] = {
      {&z.a1, 1003},
      {&z.a3, 1004},
      {&z.a2, 1005},
      {&z.scanPanel.Text1, 1014},
      {&z.scanPanel.Command5, 1015},
      {&z.scanPanel.Command2, 1016},
      {&z.scanPanel.ListView1, 1017},
      {&z.scanPanel.C, 1029},
      {&z.scanPanel.Abutton4, 1030},
      {&z.scanPanel.Check1, 1031},
      {&z.quarantinePanel.Qrtna, 1039},
      {&z.quarantinePanel.Abutton6, 1040},
      {&z.quarantinePanel.Abutton7, 1041},
      {&z.quarantinePanel.Abutton9, 1042},
      {&z.quarantinePanel.Abutton8, 1043},
      {&z.registryPanel.PBFix, 1048},
      {&z.registryPanel.Abutton3, 1050},
      {&z.registryPanel.Abutton5, 1051},
      {&z.registryPanel.chkSystem[0], 1053},
      {&z.registryPanel.cmdTweak[0], 1092},
      {&z.signaturePanel.lstVirus, 1098},
      {&z.signaturePanel.lblVirusCount, 1100},
      {&z.Label14, 1117},
      {&z.Label23, 1118},
      {&z.Label17, 1119},
      {&z.Label16, 1120},
      {&z.Label10, 1121},
      {&z.Label22, 1122},
      {&z.Label21, 1123},
      {&z.Label19, 1124},
      {&z.Label51, 1125},
  };
  for (auto [control, id] : expected) EXPECT_EQ(ids.IdOf(*control), id) << control->Name();
}

TEST_F(AppTest, ConsoleAndSmallWindowControlIdsStayPut) {
  protection::FrmTest& console = app.Console().Get();
  const ui::NativeControlIds ids(console);
  EXPECT_EQ(ids.IdOf(console.lblMonme), 1024);
  EXPECT_EQ(ids.IdOf(console.Command4), 1025);
  EXPECT_EQ(ids.IdOf(console.Abutton1), 1026);
  EXPECT_EQ(ids.IdOf(console.lblPathText), 1027);
  About& about = app.AboutForm().Get();
  EXPECT_EQ(ui::NativeControlIds(about).IdOf(about.Label19), 1008);
  EXPECT_EQ(ui::NativeControlIds(about).IdOf(about.Abutton1), 1010);
  StatusRegister& status = app.StatusForm().Get();
  EXPECT_EQ(ui::NativeControlIds(status).IdOf(status.Label3), 1004);
  EXPECT_EQ(ui::NativeControlIds(status).IdOf(status.Abutton1), 1006);
}

}  // namespace
}  // namespace app::testing
