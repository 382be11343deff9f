// The signature panel: its layout, its fill from the signature store and the details
// of a clicked name.
#include "app/panels/SignaturePanel.h"

#include <string_view>
#include <vector>

#include "app/panels/PanelLayout.h"
#include "base/Text.h"
#include "signatures/engine/ReleaseDate.h"
#include "views/Artwork.h"

namespace app {
namespace {

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

SignaturePanel::SignaturePanel(ui::Form& form) : form_(form) {
  Layout();
  lstVirus.onItemClick = [this](int row) { lstVirus_ItemClick(row); };
}

void SignaturePanel::Layout() {
  using namespace layout;
  // Labels that show data (paths, names, counts) show '&' as it is.
  for (ui::Label* data : {&lblVirusCount, &lblLastUpdate, &lblname1, &lbltype2}) data->SetUseMnemonic(false);
  ImageList2.Add(ui::Icon::FromPixels(views::art::ThreatGlyph(), views::art::kTransparent));
  PanelBox(Picture3);
  Picture3.SetVisible(false);
  Signature.Move(0, 0, kPanelWidth, kHeight);
  Signature.SetBorder(ui::BorderStyle::None);
  Signature.SetBackColor(kWhite);
  Heading(Label6, 12, 10, 200);
  lstVirus.Move(12, 40, 300, 330);
  lstVirus.AddColumn("Threat Name", 276);
  lstVirus.SetSmallIcons(&ImageList2);
  Label7.Move(324, 44, 92, 14);
  lblVirusCount.Move(420, 44, 170, 14);
  lblVirusCount.SetBold(true);
  lblVirusCount.SetForeColor(gfx::colors::Red);
  Label8.Move(324, 66, 92, 14);
  lblLastUpdate.Move(420, 66, 170, 14);
  lblLastUpdate.SetBold(true);
  lblLastUpdate.SetForeColor(gfx::colors::Blue);
  Frame3.Move(324, 96, 268, 136);
  Label5.Move(12, 22, 84, 14);
  lblname1.Move(100, 22, 160, 14);
  Label45.Move(12, 44, 84, 14);
  lbltype2.Move(100, 44, 160, 14);
  Label9.Move(12, 66, 100, 14);
  Label4.Move(12, 88, 100, 14);
  Label54.Move(12, 110, 100, 14);
  Abutton1.Move(324, 250, 100, 30);
  Abutton2.Move(432, 250, 100, 30);
}

void SignaturePanel::ShowSignatureStatus(const signatures::ModSignature& store, bool loaded,
                                         platform::Machine& machine) {
  lstVirus.Clear();
  if (!loaded) return;
  for (const signatures::SignatureRecord& record : store.Records()) {
    ui::ListItem item;
    item.text = record.ThreatName;
    item.smallIcon = 0;  // the image list's first icon
    lstVirus.AddItem(std::move(item));
  }
  lblVirusCount.SetCaption(std::to_string(store.Header().RecordCount));
  lblLastUpdate.SetCaption(signatures::LongReleaseDate(store.Header().ReleaseDate, machine));
}

void SignaturePanel::lstVirus_ItemClick(int row) {
  if (row < 0 || row >= lstVirus.Count()) return;
  const std::string& text = lstVirus.Item(row).text;
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    pieces.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  lbltype2.SetCaption(base::text::AsciiLower(Trim(pieces[0])));
  if (pieces.size() >= 2) lblname1.SetCaption(base::text::AsciiLower(Trim(pieces[1])));
}

}  // namespace app
