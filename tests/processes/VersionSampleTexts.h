// What VersionSample.exe's version resource holds (tests/processes/win32/sample-program),
// as the process manager shows it: the same for the system's API and our reader.
#pragma once

#include <array>
#include <string>

namespace processes::testing {

inline constexpr const char* kSampleTranslation = "080404B0";

/// The "SpecialBuild" value is 300 characters long; a field shows its first 255.
inline std::string SampleLongValue(size_t characters) {
  std::string text;
  for (size_t i = 0; i < characters; ++i) text += i < 40 ? "长" : "x";
  return text;
}

/// The twelve fields, in VersionInfo's order.
inline std::array<std::string, 12> SampleFields() {
  return {"红隼样例工作室",
          "Kestrix 版本样例程序",
          "1.2.3.4",
          "VersionSample",
          "(C) 2026 Kestrix 开发组",
          "VersionSample.exe",
          "Kestrix 测试",
          "1.2",
          "N/A",
          "N/A",
          "N/A",
          SampleLongValue(255)};
}

}  // namespace processes::testing
