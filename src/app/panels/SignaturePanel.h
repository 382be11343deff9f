// The signature panel of the main window (filled, never shown): the threat names of
// the database with its record count and date, and the details of a clicked name.
#pragma once

#include <string>

#include "platform/Machine.h"
#include "signatures/engine/ModSignature.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Icon.h"
#include "ui/ListView.h"
#include "views/AbuttonView.h"

namespace app {

class SignaturePanel final {
 public:
  /// Makes the panel's controls in `form` (hidden) and wires the list's clicks.
  explicit SignaturePanel(ui::Form& form);

 private:
  ui::Form& form_;

 public:
  ui::ImageList ImageList2{16, 16};
  ui::PictureBox Picture3{form_, "Picture3"};
  ui::PictureBox Signature{Picture3, "Signature"};
  ui::Label Label6{Signature, "Label6", "病毒库"};
  ui::ListView lstVirus{Signature, "lstVirus"};
  ui::Label Label7{Signature, "Label7", "统计病毒 :"};
  ui::Label lblVirusCount{Signature, "lblVirusCount", "N/A"};
  ui::Label Label8{Signature, "Label8", "最新更新      :"};
  ui::Label lblLastUpdate{Signature, "lblLastUpdate", "N/A"};
  ui::Frame Frame3{Signature, "Frame3", "病毒信息 :"};
  ui::Label Label5{Frame3, "Label5", "线程名 :"};
  ui::Label lblname1{Frame3, "lblname1"};
  ui::Label Label45{Frame3, "Label45", "线程类型 :"};
  ui::Label lbltype2{Frame3, "lbltype2"};
  ui::Label Label9{Frame3, "Label9", "文件类型    :"};
  ui::Label Label4{Frame3, "Label4", "危险度        :"};
  ui::Label Label54{Frame3, "Label54", "作者      :"};
  ui::Hosted<views::AbuttonView> Abutton1{Signature, "Abutton1", "在线更新"};
  ui::Hosted<views::AbuttonView> Abutton2{Signature, "Abutton2", "离线更新"};

  /// Fills the panel: one row per record in store order (threat name, icon 1 of
  /// ImageList2), the header's record count and its date. After a failed load
  /// (`loaded` false) the list is empty and both values keep "N/A".
  void ShowSignatureStatus(const signatures::ModSignature& store, bool loaded, platform::Machine& machine);
  /// Splits the clicked threat name into its kind and name.
  void lstVirus_ItemClick(int row);

 private:
  void Layout();
};

}  // namespace app
