// What the fake process table adds to the contract: scripted facts, protected
// processes, exit codes, the image a running program holds, modules, and threads
// with their suspend counts.
#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "platform/fake/FakePlatform.h"

namespace platform::fake {
namespace {

using contract::ErrorOf;
namespace errc = base::errc;

class FakeProcessesTest : public ::testing::Test {
 protected:
  FakePlatform fake_;
  FakeProcesses& processes() { return fake_.fakeProcesses(); }
  FakeFiles& files() { return fake_.fakeFiles(); }
};

TEST_F(FakeProcessesTest, TheWalkGivesTheScriptedFactsInIdOrder) {
  FakeProcesses::Options options;
  options.parentId = 4;
  options.threadCount = 7;
  options.basePriority = 13;
  const uint32_t first = processes().Start("C:\\Windows\\explorer.exe", options);
  const uint32_t second = processes().Start("D:/tools/Tool.EXE");
  auto snapshot = processes().Snapshot();
  ASSERT_TRUE(snapshot.ok());
  ASSERT_EQ(snapshot->size(), 2u);
  // Each start comes later than the one before; the id and that tell a process apart.
  EXPECT_LT((*snapshot)[0].started, (*snapshot)[1].started);
  EXPECT_EQ((*snapshot)[0], (ProcessEntry{first, 4, 7, 13, "explorer.exe", {}, (*snapshot)[0].started}));
  EXPECT_EQ((*snapshot)[1], (ProcessEntry{second, 0, 1, 8, "Tool.EXE", {}, (*snapshot)[1].started}));
  EXPECT_LT(first, second);
}

TEST_F(FakeProcessesTest, AProtectedProcessRefusesBothPathAndTermination) {
  FakeProcesses::Options options;
  options.accessDenied = true;
  const uint32_t id = processes().Start("C:\\Windows\\System32\\csrss.exe", options);
  EXPECT_EQ(ErrorOf(processes().MainExecutablePath(id)), errc::PermissionDenied);
  EXPECT_EQ(ErrorOf(processes().Terminate(id, 0)), errc::PermissionDenied);
  EXPECT_TRUE(processes().IsRunning(id));
}

TEST_F(FakeProcessesTest, TerminateRecordsTheExitCode) {
  const uint32_t id = processes().Start("C:\\a.exe");
  EXPECT_FALSE(processes().ExitCodeOf(id).has_value());
  ASSERT_TRUE(processes().Terminate(id, 3).ok());
  EXPECT_EQ(processes().ExitCodeOf(id), 3u);
  EXPECT_EQ(processes().RunningCount(), 0u);
}

TEST_F(FakeProcessesTest, ARunningImageIsHeldUntilItsLastProcessEnds) {
  ASSERT_TRUE(files().AddFile("C:\\Apps\\tool.exe", "MZ").ok());
  const uint32_t first = processes().Start("C:\\Apps\\tool.exe");
  const uint32_t second = processes().Start("c:\\apps\\TOOL.exe");
  EXPECT_EQ(ErrorOf(files().Delete("C:\\Apps\\tool.exe")), errc::PermissionDenied);
  // As on Windows, a running program's file can still be read.
  EXPECT_TRUE(files().ReadAll("C:\\Apps\\tool.exe").ok());
  ASSERT_TRUE(processes().Terminate(first, 0).ok());
  EXPECT_EQ(ErrorOf(files().Delete("C:\\Apps\\tool.exe")), errc::PermissionDenied);
  ASSERT_TRUE(processes().Terminate(second, 0).ok());
  EXPECT_EQ(ErrorOf(files().Delete("C:\\Apps\\tool.exe")), 0);
}

TEST_F(FakeProcessesTest, ModulesComeMainFirstAndCanBeMadeUnreadable) {
  const uint32_t id = processes().Start("C:\\Apps\\tool.exe");
  processes().SetModules(id, {"C:\\Windows\\System32\\kernel32.dll", "C:\\Apps\\plugin.dll"});
  auto opened = processes().OpenProcess(id, ProcessAccess::Query | ProcessAccess::ReadModules);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(
      *(*opened)->ModulePaths(),
      (std::vector<std::string>{"C:\\Apps\\tool.exe", "C:\\Windows\\System32\\kernel32.dll", "C:\\Apps\\plugin.dll"}));
  // What a 32-bit program sees of a 64-bit one: no module list, but the main path.
  processes().SetModulesUnreadable(id, true);
  EXPECT_EQ(ErrorOf((*opened)->ModulePaths()), errc::PermissionDenied);
  EXPECT_EQ(*(*opened)->MainImagePath(), "C:\\Apps\\tool.exe");
  // A handle opened for the path alone lists no modules.
  auto queryOnly = processes().OpenProcess(id, ProcessAccess::Query);
  processes().SetModulesUnreadable(id, false);
  EXPECT_EQ(ErrorOf((*queryOnly)->ModulePaths()), errc::PermissionDenied);
}

TEST_F(FakeProcessesTest, ThreadsKeepSuspendCountsAndAProtectedProcessRefuses) {
  FakeProcesses::Options options;
  options.threadCount = 2;
  const uint32_t id = processes().Start("C:\\Apps\\tool.exe", options);
  const auto threads = processes().ThreadIdsOf(id);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(*processes().SuspendThread(threads[0]), 0u);
  EXPECT_FALSE(processes().IsSuspended(id));
  EXPECT_EQ(*processes().SuspendThread(threads[1]), 0u);
  EXPECT_TRUE(processes().IsSuspended(id));
  const uint32_t added = processes().AddThread(id);
  EXPECT_FALSE(processes().IsSuspended(id));
  EXPECT_EQ(processes().ThreadsOf(id)->size(), 3u);
  EXPECT_EQ(processes().SuspendCountOf(added), 0u);

  options.accessDenied = true;
  const uint32_t guarded = processes().Start("C:\\Windows\\csrss.exe", options);
  EXPECT_EQ(ErrorOf(processes().SuspendThread(processes().ThreadIdsOf(guarded)[0])), errc::PermissionDenied);
  EXPECT_EQ(ErrorOf(processes().OpenProcess(guarded, ProcessAccess::Query)), errc::PermissionDenied);
}

// What Linux allows and the test scripts: the file a program runs is deleted or replaced
// while it runs. The process keeps its own file, which no name leads to any more.
TEST_F(FakeProcessesTest, AProgramWhoseFileWasLetGoRunsNoPathButKeepsItsImage) {
  ASSERT_TRUE(files().AddFile("C:\\Apps\\tool.exe", "MZ first").ok());
  const uint32_t id = processes().Start("C:\\Apps\\tool.exe");
  auto process = processes().OpenProcess(id, ProcessAccess::Query);
  ASSERT_TRUE(process.ok());
  const FileIdentity before = *(*process)->ImageIdentity();
  EXPECT_TRUE(*(*process)->RunsFile("c:\\apps\\TOOL.EXE"));
  processes().LetImageGo(id);
  ASSERT_EQ(ErrorOf(files().ForceDelete("C:\\Apps\\tool.exe")), 0);
  EXPECT_FALSE(*(*process)->RunsFile("C:\\Apps\\tool.exe"));
  ASSERT_TRUE(files().AddFile("C:\\Apps\\tool.exe", "MZ second").ok());
  EXPECT_FALSE(*(*process)->RunsFile("C:\\Apps\\tool.exe"));
  EXPECT_EQ(*(*process)->ImageIdentity(), before);
  std::vector<uint8_t> bytes(16);
  ASSERT_EQ(*(*process)->ReadImageAt(0, bytes), 8u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "MZ first");
  // A later program of that name runs the new file.
  const uint32_t later = processes().Start("C:\\Apps\\tool.exe");
  EXPECT_TRUE(*(*processes().OpenProcess(later, ProcessAccess::Query))->RunsFile("C:\\Apps\\tool.exe"));
  // A program whose file never existed has no image.
  const uint32_t phantom = processes().Start("C:\\Apps\\missing.exe");
  auto missing = processes().OpenProcess(phantom, ProcessAccess::Query);
  EXPECT_EQ(ErrorOf((*missing)->ImageIdentity()), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf((*missing)->RunsFile("C:\\Apps\\missing.exe")), errc::PathFileAccessError);
}

TEST_F(FakeProcessesTest, AProcessThatIgnoresTerminationIsNotReportedEnded) {
  FakeProcesses::Options options;
  options.ignoresTermination = true;
  const uint32_t id = processes().Start("C:\\init.exe", options);
  EXPECT_EQ(ErrorOf(processes().Terminate(id, 0)), errc::PathFileAccessError);
  auto process = processes().OpenProcess(id, ProcessAccess::Terminate);
  ASSERT_TRUE(process.ok());
  EXPECT_EQ(ErrorOf((*process)->Terminate(0)), errc::PathFileAccessError);
  EXPECT_TRUE(processes().IsRunning(id));
}

TEST_F(FakeProcessesTest, AFailingWalkIsAnError) {
  processes().Start("C:\\a.exe");
  processes().SetSnapshotFails(true);
  EXPECT_EQ(ErrorOf(processes().Snapshot()), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(processes().ProcessIds()), errc::PathFileAccessError);
  processes().SetSnapshotFails(false);
  EXPECT_TRUE(processes().Snapshot().ok());
}

}  // namespace
}  // namespace platform::fake
