// The process snapshot and the thread and process routines on the fake machine.
#include "protection/engine/ProcessList.h"

#include "ProtectionFixture.h"
#include "protection/engine/ThreadControl.h"

namespace protection::testing {
namespace {

class ProcessListTest : public ProtectionFixture {};

TEST_F(ProcessListTest, ListsReadableProcessesInIdOrderAtFullLength) {
  // The path has 3 + 300 + 9 = 312 characters, more than the 260 of the Windows MAX_PATH, so a
  // buffer of that size on the way would cut it and fail the comparison below.
  const std::string longPath = "C:\\" + std::string(300, 'd') + "\\tool.exe";
  const uint32_t tool = processes().Start(longPath);
  platform::fake::FakeProcesses::Options guarded;
  guarded.accessDenied = true;
  processes().Start("C:\\Windows\\System32\\csrss.exe", guarded);
  int yields = 0;
  ProcessList list(processes(), [&] { ++yields; });
  // The idle process (no path) and the protected one are left out.
  ASSERT_EQ(list.processCount(), 4);
  EXPECT_EQ(*list.ProcessName(0), "C:\\Windows\\System32\\smss.exe");
  EXPECT_EQ(*list.ProcessName(3), longPath);
  EXPECT_EQ(static_cast<uint32_t>(*list.ProcessHandle(3)), tool);
  // The callback runs once for each process the system lists, kept or not: the four kept ones, the
  // idle one and the guarded one make 6.
  EXPECT_EQ(yields, 6);

  std::vector<std::string> found;
  list.FoundProcess = [&](const std::string& path, uint32_t id, int32_t index) {
    found.push_back(path + "|" + std::to_string(id) + "|" + std::to_string(index));
  };
  list.CheckProcesses();
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[3], longPath + "|" + std::to_string(tool) + "|3");
}

TEST_F(ProcessListTest, IndexesOutsideTheListFailWithTheirTexts) {
  ProcessList list(processes());
  list.clearProcesses();
  EXPECT_EQ(list.processCount(), 0);
  // The blank slot of an empty list.
  EXPECT_EQ(*list.ProcessName(0), "");
  EXPECT_EQ(*list.ProcessHandle(0), 0);
  // Index 0 still answers on a cleared list, so 1 is the first index above the range and -1 the
  // first below it.
  const auto name = list.ProcessName(1);
  ASSERT_FALSE(name.ok());
  EXPECT_EQ(name.error().origin, "ProcessName");
  EXPECT_EQ(name.error().text, "invalid index, index [1] not found");
  const auto handle = list.ProcessHandle(-1);
  ASSERT_FALSE(handle.ok());
  EXPECT_EQ(handle.error().origin, "ProcessHandle");
  EXPECT_EQ(handle.error().text, "invalid index, index [-1] not found");
  // A failed id list leaves the snapshot empty.
  processes().SetSnapshotFails(true);
  list.CheckProcesses();
  EXPECT_EQ(list.processCount(), 0);
}

class ThreadControlTest : public ProtectionFixture {
 protected:
  // Works on the fixture's fake machine, so the tests read its effects back through processes().
  ThreadControl threads{fake.processes()};
};

TEST_F(ThreadControlTest, SuspendAndResumeComeInPairs) {
  platform::fake::FakeProcesses::Options options;
  options.threadCount = 3;
  const uint32_t id = processes().Start("C:\\Apps\\app.exe", options);
  // The result is the last thread index, not a count: three threads give 2, and an id with no
  // process gives -1, as checked at the end.
  EXPECT_EQ(threads.ListThreads(id), 2);
  const auto first = threads.SuspendProcessThreads(id);
  // Suspensions add up: this second call takes each thread from 1 to 2, so the program runs again
  // only after both returned lists have been resumed.
  const auto second = threads.SuspendProcessThreads(id);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(processes().SuspendCountOf(first[0]), 2u);
  threads.ResumeThreads(second);
  EXPECT_TRUE(processes().IsSuspended(id));
  threads.ResumeThreads(first);
  EXPECT_FALSE(processes().IsSuspended(id));
  EXPECT_EQ(processes().SuspendCountOf(first[2]), 0u);
  // Thread ids are not process ids: nothing changes.
  EXPECT_FALSE(threads.SuspendThreadById(id));
  EXPECT_EQ(threads.ListThreads(999999), -1);
}

TEST_F(ThreadControlTest, NeverOurselvesNorPidZero) {
  const uint32_t self = processes().CurrentProcessId();
  // Suspending our own threads would also stop the one that has to resume them, so the call must
  // return an empty list and leave every count alone.
  EXPECT_TRUE(threads.SuspendProcessThreads(self).empty());
  EXPECT_TRUE(threads.SuspendProcessThreads(0).empty());
  EXPECT_FALSE(processes().IsSuspended(self));
}

TEST_F(ThreadControlTest, ImagePathsOfEveryReadableProcess) {
  int yields = 0;
  const auto images = threads.ListProcessImagePaths([&] { ++yields; });
  // Unlike ProcessList, which yields for each process, this listing yields once for the whole
  // snapshot.
  EXPECT_EQ(yields, 1);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[1], (ProcessImage{explorer, "C:\\Windows\\explorer.exe"}));
}

}  // namespace
}  // namespace protection::testing
