// Kestrix.exe: the Win32 backend, the native platform and the application.
#include <exception>
#include <string_view>

#include "app/Application.h"
#include "app/Main.h"
#include "platform/Platform.h"
#include "platform/win32/WidePath.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// "--listing PROGRAM": the tests' program that prints a prepared connection listing,
// since Wine's netstat prints no owners. The user's own command line, like any program
// the user could start directly: it reaches nothing the user could not.
void ApplyTestOptions(app::Application& application) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) return;
  for (int i = 1; i + 1 < count; ++i) {
    if (std::wstring_view(args[i]) == L"--listing")
      application.SetListingCommandForTesting({platform::win32::FromWide(args[i + 1]), {}});
  }
  LocalFree(args);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // The backend first: it initialises the common controls before any window.
    ui::win32::Backend backend;
    std::unique_ptr<platform::Platform> platform = platform::CreateNativePlatform();
    app::Application application(backend, *platform);
    ApplyTestOptions(application);
    app::Main(application);
    return application.Runtime().Loop().Run();
  } catch (const std::exception& e) {
    // Nothing else can report it: the program's windows may be gone.
    MessageBoxA(nullptr, e.what(), "Kestrix", MB_OK | MB_ICONERROR);
    return 1;
  }
}
