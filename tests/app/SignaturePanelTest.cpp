// The signature panel: filled at every load of the main window, never shown; a
// clicked threat name split into its kind and name.
#include <string>

#include "AppFixture.h"
#include "app/WindowHelpers.h"
#include "signatures/engine/ReleaseDate.h"

namespace app::testing {
namespace {

TEST_F(AppTest, ThePanelListsTheRecordsAndTheHeadersFigures) {
  InstallDatabase({"Trojan.Agent.X1", "Worm.Foo", "Virus.Bar", "Adware.Baz", "木马.下载器"}, 7);
  StartUp();
  ZEQ& z = OpenMainWindow();
  ASSERT_EQ(z.signaturePanel.lstVirus.Count(), 5);
  EXPECT_EQ(z.signaturePanel.lstVirus.Item(0).text, "Trojan.Agent.X1");
  EXPECT_EQ(z.signaturePanel.lstVirus.Item(4).text, "木马.下载器");
  for (const ui::ListItem& item : z.signaturePanel.lstVirus.Items()) EXPECT_EQ(item.smallIcon, 0);
  EXPECT_EQ(z.signaturePanel.lstVirus.SmallIcons(), &z.signaturePanel.ImageList2);
  EXPECT_EQ(z.signaturePanel.lstVirus.Columns().at(0).text, "Threat Name");
  EXPECT_EQ(z.signaturePanel.lblVirusCount.Caption(), "7");
  EXPECT_EQ(z.signaturePanel.lblLastUpdate.Caption(), "26 二月 2012");
  EXPECT_FALSE(z.signaturePanel.Picture3.Visible());
}

TEST_F(AppTest, AfterAFailedLoadThePanelIsEmptyAndSaysNotAvailable) {
  StartUp();  // no database file
  ZEQ& z = OpenMainWindow();
  EXPECT_TRUE(z.Visible());
  EXPECT_EQ(z.signaturePanel.lstVirus.Count(), 0);
  EXPECT_EQ(z.signaturePanel.lblVirusCount.Caption(), "N/A");
  EXPECT_EQ(z.signaturePanel.lblLastUpdate.Caption(), "N/A");
}

TEST_F(AppTest, TheDateUsesTheLocalesMonthNames) {
  platform.fakeMachine().SetEnglishMonths(true);
  InstallDatabase({"Trojan.A"}, -1, base::DateTime{2024, 1, 5});
  StartUp();
  EXPECT_EQ(OpenMainWindow().signaturePanel.lblLastUpdate.Caption(), "05 January 2024");
  EXPECT_EQ(signatures::LongReleaseDate(1e300, platform.machine()), "");
}

struct SplitCase {
  const char* text;
  const char* kind;
  const char* name;
};

TEST_F(AppTest, AClickedNameSplitsIntoKindAndName) {
  const SplitCase cases[] = {
      {"Trojan.Agent.X1", "trojan", "agent"},
      {" Worm . Foo Bar .x", "worm", "foo bar"},
      {"NoDot", "nodot", "foo bar"},  // the name keeps its previous text
      {".Hidden", "", "hidden"},
      {"木马.下载器", "木马", "下载器"},
  };
  InstallDatabase({});
  StartUp();
  ZEQ& z = OpenMainWindow();
  z.signaturePanel.lstVirus.Clear();
  for (const SplitCase& c : cases) z.signaturePanel.lstVirus.AddItem(c.text);
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    SCOPED_TRACE(cases[row].text);
    z.signaturePanel.lstVirus.RowClickedByUser(row);
    EXPECT_EQ(z.signaturePanel.lbltype2.Caption(), cases[row].kind);
    EXPECT_EQ(z.signaturePanel.lblname1.Caption(), cases[row].name);
  }
}

}  // namespace
}  // namespace app::testing
