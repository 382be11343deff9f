// Starting the system's tools, the readme and the website from the windows: by
// full path only, with a box when the start fails.
#pragma once

#include <string>
#include <string_view>

namespace app {

class Application;

/// Starts the program at the full path `program` with `arguments`, not waiting for
/// it. When it cannot start, shows "无法启动: " + the path (caption "Kestrix",
/// exclamation icon) and returns false; nothing else changes.
bool RunProgram(Application& app, const std::string& program, std::string_view arguments = {});
/// Hands the product's website address to the shell's default handler, working
/// folder "C:\"; when no handler takes it, the same box names the address.
void OpenWebsite(Application& app);

}  // namespace app
