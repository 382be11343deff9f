// Kestrix.exe: the Win32 backend, the native platform and the application.
#include <exception>

#include "app/Application.h"
#include "app/Main.h"
#include "platform/Platform.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // The backend first: it initialises the common controls before any window.
    ui::win32::Backend backend;
    std::unique_ptr<platform::Platform> platform = platform::CreateNativePlatform();
    app::Application application(backend, *platform);
    app::Main(application);
    return application.Runtime().Loop().Run();
  } catch (const std::exception& e) {
    // Nothing else can report it: the program's windows may be gone.
    MessageBoxA(nullptr, e.what(), "Kestrix", MB_OK | MB_ICONERROR);
    return 1;
  }
}
