// The connection alert "防火墙": a connection whose program the rule store lists, with
// the choice to let it be or to block it; it also holds the rule store's data control.
#pragma once

#include <cstdint>
#include <string>

#include "firewall/engine/ConnectionTable.h"
#include "firewall/forms/PortRuleFinder.h"
#include "platform/Platform.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "views/AbuttonView.h"

namespace firewall {

/// The data control through which the rule store is read: the database and table it
/// was last pointed at, and the lookup.
class RuleData {
 public:
  RuleData(platform::Files& files, PortRuleFinder finder) : files_(files), finder_(std::move(finder)) {}
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(std::string name) { databaseName_ = std::move(name); }
  const std::string& RecordSource() const { return recordSource_; }
  void SetRecordSource(std::string source) { recordSource_ = std::move(source); }
  /// Opens the database anew and looks for a row whose fldPort equals `key`.
  RuleLookup FindFirst(std::string_view key);

 private:
  platform::Files& files_;
  PortRuleFinder finder_;
  std::string databaseName_;
  std::string recordSource_;
};

class FireDetect final : public ui::Form {
 public:
  FireDetect(ui::Runtime& runtime, platform::Platform& platform, PortRuleFinder finder);

  ui::PictureBox Picture1{*this, "Picture1"};
  ui::Label Label1{*this, "Label1", "互联网 "};
  ui::Label Label2{*this, "Label2", "安全防护"};
  ui::Label Label6{*this, "Label6", "防火墙监测"};
  ui::Label Label7{*this, "Label7", "本地端口"};
  ui::Label Label5{*this, "Label5"};
  ui::Label Label8{*this, "Label8", "状态"};
  ui::Label Label3{*this, "Label3"};
  ui::Label Label9{*this, "Label9", "远程端口"};
  /// The owner's process id (what "阻隔" acts on), under the heading "远程端口".
  ui::Label Label4{*this, "Label4"};
  ui::Hosted<views::AbuttonView> Abutton1{*this, "Abutton1", "允许连接"};
  ui::Hosted<views::AbuttonView> Abutton2{*this, "Abutton2", "阻隔"};
  ui::Hosted<views::AbuttonView> Abutton3{*this, "Abutton3", "退出"};
  RuleData Data1;

  /// Two beeps and topmost, each time the window loads.
  void Form_Load();
  void Abutton1_Click() { Hide(); }
  /// Blocks the connection's owner (its connections closed and the process ended, only
  /// if the process still runs the program the alert is about), then unloads.
  void Abutton2_Click();
  void Abutton3_Click() { Hide(); }

  /// Writes one connection into the value labels (the later alert of a scan replaces
  /// the earlier one) and shows the window.
  void ShowConnection(const ConnectionRecord& record);
  /// The program the shown connection belongs to, as the capture resolved it.
  const std::string& OwnerPath() const { return ownerPath_; }

 private:
  void Layout();
  platform::Platform& platform_;
  std::string ownerPath_;
};

}  // namespace firewall
