// The process manager window "强力移除工具": the running programs with facts about
// each, the chosen one's details, and ending the selected ones after a warning.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "processes/engine/ModPowerRemoval.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/ListView.h"
#include "views/AbuttonView.h"

namespace processes {

/// The caption of the terminate warning.
inline constexpr const char* kTerminateCaption = " ZEQ vuru";

/// The terminate warning's text for the program named `shortName`.
std::string TerminateWarning(const std::string& shortName);

class PowerRemoval final : public ui::Form {
 public:
  PowerRemoval(ui::Runtime& runtime, platform::Platform& platform);

  ui::ImageList ImageList3{16, 16};
  ui::Label lblTitle{*this, "lblTitle", "强力移除进程"};
  ui::ListView lstView{*this, "lstView"};
  /// Hidden: the surface one row icon is drawn on, and the icon of files without one.
  ui::PictureBox picIcon{*this, "picIcon"};
  ui::Image ImgIcon{*this, "ImgIcon"};
  ui::PictureBox PicIconP32{*this, "PicIconP32"};
  ui::Frame Frame7{*this, "Frame7", "运行进程名  :"};
  ui::Label lblCompany{Frame7, "lblCompany"};
  ui::Label lblFile{Frame7, "lblFile"};
  ui::Label lblDescription{Frame7, "lblDescription"};
  ui::Label Label8{Frame7, "Label8"};
  ui::Label Label7{Frame7, "Label7"};
  ui::Label lblPath{Frame7, "lblPath"};
  ui::Frame Frame1{*this, "Frame1", "控制按钮"};
  ui::Hosted<views::AbuttonView> Abutton1{Frame1, "Abutton1", "刷新"};
  ui::Hosted<views::AbuttonView> Abutton2{Frame1, "Abutton2", "终止"};
  ui::Hosted<views::AbuttonView> Abutton3{Frame1, "Abutton3", "属性"};
  ui::Hosted<views::AbuttonView> Abutton6{Frame1, "Abutton6", "退出"};

  /// Builds the list, then keeps the window above others.
  void Form_Load();
  /// Empties the list and its icons and fills them again, one row per program whose
  /// executable can be read, letting events run before each. A rebuild started
  /// meanwhile (a click on "刷新" during the fill) takes over: the earlier one stops.
  /// Each row is known by its process id and file: a selected process that is listed
  /// again is selected again, and the details of one no longer listed are cleared.
  void BuildProcessList();
  /// Adds the file's first small icon to ImageList3 under `key` (ImgIcon's when the
  /// file has none); a key already there keeps its icon.
  void AddProcessIcon(const std::string& path, const std::string& key);
  /// Shows the selected row's file in Frame7; the error box when it cannot be opened.
  void lstView_Click();
  /// Frame7 as it is before any row was chosen.
  void ClearDetails();
  /// Sorts by the column's text, the order flipped on every click.
  void lstView_ColumnClick(int column);
  void Abutton1_Click() { BuildProcessList(); }
  /// After the warning is answered Yes, ends every selected row's process that still
  /// runs the row's executable; rebuilds the list whatever the answer.
  void Abutton2_Click();
  void Abutton6_Click() { Hide(); }

 private:
  void Layout();
  void AddRow(ProcessRow row);
  platform::Platform& platform_;
  uint64_t builds_ = 0;
  /// The executables' facts, kept from one build of the list to the next.
  ImageFactsCache images_;
  /// The key of the row whose file Frame7 shows; empty when it shows none.
  std::string detailsKey_;
};

}  // namespace processes
