// The alert window "主动防御提醒": the threat that real-time protection stopped, its
// file, and the count of detections shown since the window loaded.
#pragma once

#include "platform/Platform.h"
#include "protection/engine/ProtectionHost.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "views/AbuttonView.h"

namespace protection {

/// The action texts of a detection: the file is in quarantine and gone from its place;
/// a copy is in quarantine but the file stayed; nothing could be quarantined; the file
/// was left where it is on purpose (a file of the system's own folders); the program's
/// file no longer had a name to quarantine it by.
inline constexpr const char* kCleanedAction = " CLEANED VIRUSES + QUARANTINE FILE ";
inline constexpr const char* kCopiedKeptAction = "已隔离副本，但原文件未能删除";
inline constexpr const char* kQuarantineFailedAction = "隔离失败，文件已保留";
inline constexpr const char* kKeptAction = "文件已保留";
inline constexpr const char* kFileGoneAction = "文件已不在原处，无法隔离";

/// What the action row says of `action`.
std::string FileActionText(FileAction action);

class Shield final : public ui::Form {
 public:
  Shield(ui::Runtime& runtime, platform::Platform& platform);

  ui::Label Label10{*this, "Label10", "防御"};
  ui::Label Label11{*this, "Label11", "实时防护"};
  ui::Label Label9{*this, "Label9", "发现威胁"};
  ui::Label Label38{*this, "Label38", "被感染的文件"};
  ui::Label lblProcRun{*this, "lblProcRun"};
  /// Starts as "动作", then counts the detections.
  ui::Label lblFoundVir{*this, "lblFoundVir", "动作"};
  ui::Label Label37{*this, "Label37"};
  ui::Label Label1{*this, "Label1", "威胁名称"};
  ui::TextBox TxVirus{*this, "TxVirus"};
  ui::Label Label2{*this, "Label2", "位置 "};
  ui::Label lblPathText{*this, "lblPathText"};
  ui::Hosted<views::AbuttonView> Abutton1{*this, "Abutton1", "清除"};

  /// Two beeps and topmost, each time the window loads.
  void Form_Load();
  /// Only hides the window: it stays loaded and its count keeps running.
  void Abutton1_Click() { Hide(); }

  /// What the threat response writes for one detection: one more in the count, the
  /// file and the threat's name. The action row stays empty until ShowFileAction.
  void ShowDetection(const std::string& path, const std::string& threatName);
  /// The action row once the file has been dealt with.
  void ShowFileAction(FileAction action);

 private:
  void Layout();
  platform::Platform& platform_;
};

}  // namespace protection
