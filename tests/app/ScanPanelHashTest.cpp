// The scan panel with a hash store in the ApplicationFolder: a file listed by its
// digest becomes a row like any other and is quarantined only while it still has
// that digest; a damaged store is refused at start-up with a box.
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "signatures/engine/HashStoreFile.h"

namespace app::testing {
namespace {

std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class ScanPanelHashTest : public PanelTest {
 protected:
  void SetUp() override {
    InstallRecords({{"Trojan.A", FingerprintOf(Filled('A'))}});
    AddFile("C:\\Scan\\photo.jpg", photo_);
    AddFile("C:\\Scan\\twin.jpg", twin_);
  }
  void InstallHashes(std::vector<uint8_t> bytes) {
    ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Hashes.kxh", {bytes.data(), bytes.size()}).ok());
  }
  std::vector<uint8_t> StoreListingPhoto() {
    const std::vector<signatures::HashEntry> entries = {
        {*platform::DigestOf(platform::DigestKind::Sha256, BytesOf(photo_)), photo_.size(), "Hash.Photo"}};
    const base::LargeBuffer bytes = signatures::EncodeHashStore(entries).value();
    return {bytes.bytes().begin(), bytes.bytes().end()};
  }
  void Scan(const std::string& folder) {
    ASSERT_TRUE(driver.Type(z->scanPanel.Text1, folder));
    ASSERT_TRUE(driver.Click(z->scanPanel.Command2));
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const ui::ListItem& item : z->scanPanel.ListView1.Items()) rows.push_back(item.text + " | " + item.Cell(1));
    return rows;
  }

  // Two files of one size: the store lists only the first.
  const std::string photo_ = std::string(5000, 'p');
  const std::string twin_ = std::string(5000, 't');
  ZEQ* z = nullptr;
};

TEST_F(ScanPanelHashTest, AFileListedByHashIsARowAndIsQuarantinedWhileItStillHasThatDigest) {
  InstallHashes(StoreListingPhoto());
  StartUp();
  z = &OpenMainWindow();
  ASSERT_TRUE(driver.Click(z->a1));
  Scan("C:\\Scan");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Hash.Photo | C:\\Scan\\photo.jpg"}));

  // Changed after the scan, at a byte no fingerprint looks at: not the file that matched.
  std::string changed = photo_;
  changed[10] = 'q';
  AddFile("C:\\Scan\\photo.jpg", changed);
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 0, true));
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("its content changed since it was matched"), std::string::npos) << Boxes()[0];
  EXPECT_TRUE(Exists("C:\\Scan\\photo.jpg"));

  AddFile("C:\\Scan\\photo.jpg", photo_);
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{Box(" 病毒已成功移动到隔离目录！ ", "Kestrix", ui::MsgBoxIcon::Information)}));
  EXPECT_FALSE(Exists("C:\\Scan\\photo.jpg"));
  EXPECT_TRUE(Exists("C:\\Scan\\twin.jpg"));
  EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), (std::vector<std::string>{"photo.jpg.jpg.zeq"}));
}

TEST_F(ScanPanelHashTest, ADamagedStoreIsRefusedAtStartUpAndNeverUsed) {
  std::vector<uint8_t> damaged = StoreListingPhoto();
  damaged[signatures::kHashStoreHeaderBytes + 4] ^= 1;
  InstallHashes(damaged);
  StartUp();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0].rfind("C:\\Kestrix\\Hashes.kxh: its content is damaged; it is not used.", 0), 0u) << Boxes()[0];
  z = &OpenMainWindow();
  ASSERT_TRUE(driver.Click(z->a1));
  Scan("C:\\Scan");
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace app::testing
