// Shared routines of the windows.
#include "app/WindowHelpers.h"

#include "app/Application.h"
#include "app/StatusRegister.h"
#include "app/TextHelpers.h"

namespace app {

// Switches a form's topmost state and fetches the user's and the computer's names for display.
// Both names are cut at their first NUL, so whatever follows it in a platform buffer stays out of
// the captions and the returned name.
void SetWindowTopmost(ui::Form& form, bool topmost) { form.SetTopmost(topmost); }

std::string ReadComputerName(platform::Platform& platform) { return CutAtNul(platform.machine().ComputerName()); }

std::string FillUserStatus(Application& app) {
  const std::string user = CutAtNul(app.Platform().machine().EnvironmentVariable("username").value_or(""));
  const std::string computer = ReadComputerName(app.Platform());
  StatusRegister& status = app.StatusForm().Get();
  status.Label3.SetCaption("User Name : " + user);
  status.Label4.SetCaption("PC Name   : " + computer);
  return user;
}

}  // namespace app
