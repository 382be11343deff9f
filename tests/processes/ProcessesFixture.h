// A fake machine for the process manager's tests: the sample program's bytes as
// files, processes running them, owners with accounts.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace processes::testing {

inline std::string SampleProgramBytes() {
  std::ifstream in(KESTRIX_SOURCE_DIR "/tests/fixtures/VersionSample.exe", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline constexpr const char* kUserSid = "S-1-5-21-7-1001";
inline constexpr const char* kSystemSid = "S-1-5-18";

class ProcessesFixture : public ::testing::Test {
 protected:
  ProcessesFixture() {
    processes().SetAccount(kUserSid, {"KX-HOST", "tester"});
    processes().SetAccount(kSystemSid, {"NT AUTHORITY", "SYSTEM"});
    // The idle process has no executable, as on Windows.
    processes().Start("");
    Add("C:\\Kestrix\\Kestrix.exe", "MZ kestrix");
    processes().SetCurrentProcessId(processes().Start("C:\\Kestrix\\Kestrix.exe", Owned(kUserSid)));
  }

  platform::fake::FakeProcesses& processes() { return platform.fakeProcesses(); }
  platform::fake::FakeFiles& files() { return platform.fakeFiles(); }

  void Add(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(files().AddFile(path, bytes).ok()) << path;
  }
  static platform::fake::FakeProcesses::Options Owned(const char* sid) {
    platform::fake::FakeProcesses::Options options;
    options.ownerId = sid;
    return options;
  }
  /// The sample program at `path`, started; its id.
  uint32_t StartSample(const std::string& path, platform::fake::FakeProcesses::Options options = Owned(kUserSid)) {
    if (!files().Exists(path)) Add(path, SampleProgramBytes());
    return processes().Start(path, options);
  }

  platform::fake::FakePlatform platform;
};

}  // namespace processes::testing
