// Starting the system's tools, the readme and the website from the windows.
#include "app/SystemTools.h"

#include "app/Application.h"
#include "views/ProductSettings.h"

namespace app {
namespace {

// Starts programs and opens the website through the platform's shell, and turns a failed start
// into a message box naming what did not start. RunProgram also returns the result to its caller;
// OpenWebsite returns nothing, so the box is its only sign of failure.
void CannotStart(Application& app, const std::string& what) {
  app.Runtime().MsgBox("无法启动: " + what, ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Exclamation,
                       std::string(views::settings::kAppTitle));
}

}  // namespace

bool RunProgram(Application& app, const std::string& program, std::string_view arguments) {
  if (app.Platform().shell().StartProgram(program, arguments)) return true;
  CannotStart(app, program);
  return false;
}

void OpenWebsite(Application& app) {
  const std::string address = views::settings::kWebsite;
  if (!app.Platform().shell().OpenWithShell(address, "C:\\")) CannotStart(app, address);
}

}  // namespace app
