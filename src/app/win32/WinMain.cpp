// Kestrix.exe: the Win32 backend, the native platform and the application. The
// shipped program reads no command line; test builds take the options of the tests.
#include <exception>

#include "app/Application.h"
#include "app/Main.h"
#include "platform/Platform.h"
#include "ui/win32/Win32Backend.h"

#ifdef KESTRIX_TEST_HOOKS
#include <string_view>

#include "platform/win32/WidePath.h"
#endif

#include <windows.h>
#ifdef KESTRIX_TEST_HOOKS
#include <shellapi.h>
#endif

namespace {

#ifdef KESTRIX_TEST_HOOKS
// "--listing PROGRAM": the end-to-end tests' program that prints a prepared connection
// listing, since Wine's netstat prints no owners. Compiled into test builds only: a
// shipped program started elevated (a tampered shortcut) would run PROGRAM elevated
// at every list fill.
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
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    // The backend first: it initialises the common controls before any window.
    ui::win32::Backend backend;
    std::unique_ptr<platform::Platform> platform = platform::CreateNativePlatform();
    app::Application application(backend, *platform);
#ifdef KESTRIX_TEST_HOOKS
    ApplyTestOptions(application);
#endif
    app::Main(application);
    return application.Runtime().Loop().Run();
  } catch (const std::exception& e) {
    // Nothing else can report it: the program's windows may be gone.
    MessageBoxA(nullptr, e.what(), "Kestrix", MB_OK | MB_ICONERROR);
    return 1;
  }
}
