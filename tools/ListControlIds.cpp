// list-control-ids — prints, for every window of Kestrix.exe, the native control id
// of each control, by the rule the Win32 backend numbers them by (ui/NativeControlIds.h).
// A GUI test finds a control with GetDlgItem or by enumerating children.
#include <cstdio>
#include <string>

#include "app/About.h"
#include "app/Application.h"
#include "app/Splash.h"
#include "app/StatusRegister.h"
#include "app/ZEQ.h"
#include "platform/fake/FakePlatform.h"
#include "protection/forms/FrmTest.h"
#include "ui/NativeControlIds.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

void Print(ui::Form& form) {
  std::printf("%s \"%s\"\n", form.Name().c_str(), form.Caption().c_str());
  const ui::NativeControlIds ids(form);
  for (const ui::Control* c : ids.Controls()) {
    std::string name = c->Name();
    if (c->Index() >= 0) name += "(" + std::to_string(c->Index()) + ")";
    std::printf("  %d %s\n", ids.IdOf(*c), name.c_str());
  }
}

}  // namespace

int main() {
  ui::headless::Backend backend;
  platform::fake::FakePlatform platform;
  app::Application application(backend, platform);
  Print(application.SplashForm().Get());
  Print(application.Console().Get());
  Print(application.MainWindow().Get());
  Print(application.AboutForm().Get());
  Print(application.StatusForm().Get());
  return 0;
}
