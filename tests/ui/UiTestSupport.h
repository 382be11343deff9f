// A headless runtime for the UI tests, and a small form with one control of each kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/BasicControls.h"
#include "ui/ControlArray.h"
#include "ui/Form.h"
#include "ui/FormSlot.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Runtime.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"
#include "ui/headless/Driver.h"
#include "ui/headless/HeadlessBackend.h"

namespace ui::testing {

struct Headless {
  headless::Backend backend;
  Runtime runtime{backend, "Kestrix"};
  headless::Driver driver{backend};
  headless::Loop& loop() { return backend.GetLoop(); }
};

/// A panel form in the manner of the program's windows; `log` records the handlers run.
class SampleForm : public Form {
 public:
  explicit SampleForm(Runtime& runtime, std::vector<std::string>* log = nullptr)
      : Form(runtime, "SampleForm"), log_(log) {
    SetCaption("示例");
    lblCount.SetCaption("0");
    Command2.onClick = [this] { Command2_Click(); };
    Tmr.onTimer = [this] { Record("Tmr"); };
    onLoad = [this] { Record("Load"); };
    onUnload = [this] { Record("Unload"); };
    onActivate = [this] { Record("Activate"); };
  }

  Frame Frame1{*this, "Frame1", "统计"};
  Label lblCount{Frame1, "lblCount"};
  TextBox Text1{*this, "Text1"};
  CommandButton Command2{*this, "Command2", "扫描"};
  CheckBox Check1{*this, "Check1", "全选"};
  Timer Tmr{*this, "Tmr", 100, false};
  Menu MnFile{*this, "MnFile", "文件"};
  Menu MnExit{MnFile, "MnExit", "退出"};

  void Command2_Click() {
    Record("Command2");
    lblCount.SetCaption(std::to_string(std::stoi(lblCount.Caption()) + 1));
  }

 private:
  void Record(const std::string& what) {
    if (log_) log_->push_back(what);
  }
  std::vector<std::string>* log_;
};

}  // namespace ui::testing
