// The native control ids that GUI tests drive Kestrix.exe by: the Win32 backend
// numbers a form's controls from 1000 in creation order (containers before their
// contents, timers and lines left out). Moving a control in its class changes them;
// this test makes that a visible decision (tools/list-control-ids prints them all).
#include <map>
#include <string>

#include "AppFixture.h"

namespace app::testing {
namespace {

std::map<const ui::Control*, int> IdsOf(ui::Form& form) {
  std::map<const ui::Control*, int> ids;
  int id = 1000;
  ui::ForEachControl(form, [&](ui::Control& c) {
    if (c.Kind() == ui::ControlKind::Timer || c.Kind() == ui::ControlKind::Line) return;
    ids[&c] = id++;
  });
  return ids;
}

TEST_F(AppTest, MainWindowControlIdsStayPut) {
  ZEQ& z = app.MainWindow().Get();
  auto ids = IdsOf(z);
  const std::pair<const ui::Control*, int> expected[] = {
      {&z.a1, 1003},        {&z.a3, 1004},          {&z.a2, 1005},          {&z.scanPanel.Text1, 1014},
      {&z.scanPanel.Command5, 1015},  {&z.scanPanel.Command2, 1016},    {&z.scanPanel.ListView1, 1017},   {&z.scanPanel.C, 1029},
      {&z.scanPanel.Abutton4, 1030},  {&z.scanPanel.Check1, 1031},      {&z.quarantinePanel.Qrtna, 1039},       {&z.quarantinePanel.Abutton6, 1040},
      {&z.quarantinePanel.Abutton7, 1041},  {&z.quarantinePanel.Abutton9, 1042},    {&z.quarantinePanel.Abutton8, 1043},    {&z.registryPanel.PBFix, 1048},
      {&z.registryPanel.Abutton3, 1050},  {&z.registryPanel.Abutton5, 1051},    {&z.registryPanel.chkSystem[0], 1053}, {&z.registryPanel.cmdTweak[0], 1092},
      {&z.signaturePanel.lstVirus, 1098},  {&z.signaturePanel.lblVirusCount, 1100}, {&z.Label14, 1117},   {&z.Label23, 1118},
      {&z.Label17, 1119},   {&z.Label16, 1120},     {&z.Label10, 1121},     {&z.Label22, 1122},
      {&z.Label21, 1123},   {&z.Label19, 1124},     {&z.Label51, 1125},
  };
  for (auto [control, id] : expected) EXPECT_EQ(ids[control], id) << control->Name();
}

TEST_F(AppTest, ConsoleAndSmallWindowControlIdsStayPut) {
  protection::FrmTest& console = app.Console().Get();
  auto ids = IdsOf(console);
  EXPECT_EQ(ids[&console.lblMonme], 1024);
  EXPECT_EQ(ids[&console.Command4], 1025);
  EXPECT_EQ(ids[&console.Abutton1], 1026);
  EXPECT_EQ(ids[&console.lblPathText], 1027);
  About& about = app.AboutForm().Get();
  EXPECT_EQ(IdsOf(about)[&about.Label19], 1008);
  EXPECT_EQ(IdsOf(about)[&about.Abutton1], 1010);
  StatusRegister& status = app.StatusForm().Get();
  EXPECT_EQ(IdsOf(status)[&status.Label3], 1004);
  EXPECT_EQ(IdsOf(status)[&status.Abutton1], 1006);
}

}  // namespace
}  // namespace app::testing
