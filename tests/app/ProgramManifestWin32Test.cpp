// The manifests of Kestrix.exe and kestrix-cli.exe as the system's loader finds them
// (resource 1 of type RT_MANIFEST): both run with their caller's rights, so Windows
// neither prompts nor virtualizes their registry writes, and both name the Windows
// versions they know. Our own resource reader must find the same bytes.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/PeResourceReader.h"

namespace {

std::wstring WideText(const std::string& text) {
  const std::u16string wide = base::text::Utf8ToUtf16Lossy(text);
  return std::wstring(wide.begin(), wide.end());
}

// The program's manifest through the system's resource functions, the file loaded as
// data (nothing of it runs).
std::string SystemManifest(const std::string& path) {
  HMODULE module =
      LoadLibraryExW(WideText(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return "<not loaded: " + std::to_string(GetLastError()) + ">";
  std::string text = "<none>";
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    if (HGLOBAL loaded = LoadResource(module, found)) {
      const auto* bytes = static_cast<const char*>(LockResource(loaded));
      if (bytes != nullptr) text.assign(bytes, SizeofResource(module, found));
    }
  }
  FreeLibrary(module);
  return text;
}

std::string OurManifest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto manifest = platform::pe::ExtractResource(file, {platform::pe::kRtManifest, platform::pe::kProcessManifestId});
  return manifest ? std::string(manifest->begin(), manifest->end()) : "<none>";
}

TEST(ProgramManifestWin32Test, BothProgramsRunAsTheirCallerAndNameTheWindowsVersionsTheyKnow) {
  // Vista, 7, 8, 8.1, 10 and 11.
  const char* const versions[] = {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                                  "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                  "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
  for (const char* path : {KESTRIX_APP_EXE, KESTRIX_CLI_EXE}) {
    SCOPED_TRACE(path);
    const std::string manifest = SystemManifest(path);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << manifest;
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
    for (const char* version : versions)
      EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + version + "\"/>"), std::string::npos) << version;
    EXPECT_EQ(OurManifest(path), manifest);
  }
  // The window program's controls are the themed common controls of version 6.
  EXPECT_NE(SystemManifest(KESTRIX_APP_EXE).find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

}  // namespace
