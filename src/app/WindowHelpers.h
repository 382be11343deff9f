// Shared routines of the windows: the topmost band and the names of the computer
// and the user.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "ui/Form.h"

namespace app {

class Application;

/// Puts `form` into the topmost band (true) or takes it out (false); its place and
/// size stay, and a visible form is activated.
void SetWindowTopmost(ui::Form& form, bool topmost);
/// The computer's name, cut at its first NUL; empty when the platform gives none.
std::string ReadComputerName(platform::Platform& platform);
/// Writes "User Name : " + the user's name (the variable "username"; empty when it
/// is not set) and "PC Name   : " + the computer's name into the user-status window,
/// loading it without showing it. Returns the user's name.
std::string FillUserStatus(Application& app);

}  // namespace app
