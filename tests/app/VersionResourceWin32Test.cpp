// The version resource and icon of Kestrix.exe and kestrix-cli.exe, read back with
// the system's version API, as Explorer's properties and the uninstall list read them.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KestrixVersion.h"
#include "base/Text.h"
#include "views/ProductSettings.h"

namespace {

struct Program {
  const char* path;
  const char* description;
  const char* fileName;
};

std::wstring Wide(const std::string& text) {
  const std::u16string wide = base::text::Utf8ToUtf16Lossy(text);
  return std::wstring(wide.begin(), wide.end());
}

class VersionBlock {
 public:
  explicit VersionBlock(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return;
    bytes_.resize(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, bytes_.data())) bytes_.clear();
  }
  bool Loaded() const { return !bytes_.empty(); }
  std::string Text(const wchar_t* name) {
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(bytes_.data(), key.c_str(), &value, &length) || length == 0) return "<none>";
    const auto* chars = static_cast<const char16_t*>(value);
    auto text = base::text::Utf16ToUtf8(std::u16string_view(chars, length - 1));
    return text ? *text : "<not UTF-16>";
  }
  const VS_FIXEDFILEINFO* Fixed() {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(bytes_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }

 private:
  std::vector<unsigned char> bytes_;
};

TEST(VersionResourceWin32Test, BothProgramsCarryTheVersionTheMakerAndTheIcon) {
  const Program programs[] = {{KESTRIX_APP_EXE, KESTRIX_APP_DESCRIPTION, "Kestrix.exe"},
                              {KESTRIX_CLI_EXE, KESTRIX_CLI_DESCRIPTION, "kestrix-cli.exe"}};
  for (const Program& program : programs) {
    SCOPED_TRACE(program.path);
    const std::wstring path = Wide(program.path);
    VersionBlock block(path);
    ASSERT_TRUE(block.Loaded()) << GetLastError();
    EXPECT_EQ(block.Text(L"FileVersion"), KESTRIX_VERSION);
    EXPECT_EQ(block.Text(L"ProductVersion"), KESTRIX_VERSION);
    EXPECT_EQ(block.Text(L"CompanyName"), views::settings::kCompany);
    EXPECT_EQ(block.Text(L"LegalCopyright"), views::settings::kCopyright);
    EXPECT_EQ(block.Text(L"ProductName"), views::settings::kAppTitle);
    EXPECT_EQ(block.Text(L"FileDescription"), program.description);
    EXPECT_EQ(block.Text(L"OriginalFilename"), program.fileName);
    const VS_FIXEDFILEINFO* fixed = block.Fixed();
    ASSERT_NE(fixed, nullptr);
    const std::string numbers =
        std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
        std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, KESTRIX_VERSION_RESOURCE_TEXT);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    // The icon Explorer shows for the file.
    EXPECT_GE(ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1u);
  }
}

}  // namespace
