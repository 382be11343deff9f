// Shared routines of the windows: the topmost band, the names of the computer and
// the user, and the signature panel's fill.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "signatures/ModSignature.h"
#include "ui/Form.h"

namespace app {

class Application;
class ZEQ;

/// Puts `form` into the topmost band (true) or takes it out (false); its place and
/// size stay, and a visible form is activated.
void SetWindowTopmost(ui::Form& form, bool topmost);
/// The computer's name, cut at its first NUL; empty when the platform gives none.
std::string ReadComputerName(platform::Platform& platform);
/// Writes "User Name : " + the user's name (the variable "username"; empty when it
/// is not set) and "PC Name   : " + the computer's name into the user-status window,
/// loading it without showing it. Returns the user's name.
std::string FillUserStatus(Application& app);
/// "dd mmmm yyyy" of a date serial, with the month names of the user's locale:
/// "26 二月 2012". A serial outside the calendar gives "".
std::string LongReleaseDate(double serial, platform::Machine& machine);
/// Fills the signature panel of `zeq`: one row per record in store order (threat
/// name, icon 1 of ImageList2), the header's record count and its date. After a
/// failed load (`loaded` false) the list is empty and both values keep "N/A".
void ShowSignatureStatus(ZEQ& zeq, const signatures::ModSignature& store, bool loaded, platform::Machine& machine);

}  // namespace app
