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
      {&z.a1, 1003},        {&z.a3, 1004},          {&z.a2, 1005},          {&z.Text1, 1014},
      {&z.Command5, 1015},  {&z.Command2, 1016},    {&z.ListView1, 1017},   {&z.C, 1029},
      {&z.Abutton4, 1030},  {&z.Check1, 1031},      {&z.Qrtna, 1039},       {&z.Abutton6, 1040},
      {&z.Abutton7, 1041},  {&z.Abutton9, 1042},    {&z.Abutton8, 1043},    {&z.PBFix, 1048},
      {&z.Abutton3, 1050},  {&z.Abutton5, 1051},    {&z.chkSystem[0], 1053}, {&z.cmdTweak[0], 1092},
      {&z.lstVirus, 1098},  {&z.lblVirusCount, 1100}, {&z.Label14, 1117},   {&z.Label23, 1118},
      {&z.Label17, 1119},   {&z.Label16, 1120},     {&z.Label10, 1121},     {&z.Label22, 1122},
      {&z.Label21, 1123},   {&z.Label19, 1124},     {&z.Label51, 1125},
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
