// The program's start: the signature database, the splash and the tray.
#pragma once

namespace app {

class Application;

/// Claims the program's name (the single-instance test of the main window asks
/// about it later), loads the signature database (a failure shows its box before
/// the splash and start-up goes on) and shows the splash. Returns at once: from
/// here the program runs on events (Runtime().Loop().Run()).
void Main(Application& app);

}  // namespace app
