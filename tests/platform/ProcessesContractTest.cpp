// The process contract, run against the fake and the native implementation: the walk
// and the id list show a started program with its facts, its executable's path and
// modules are known, its threads can be suspended and resumed, and it can be ended.
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "ProcessTarget.h"
#include "base/Text.h"

namespace platform::contract {
namespace {

// The classes a process can be in.
std::string PriorityName(uint32_t value) {
  switch (value) {
    case priority::Normal: return "Normal";
    case priority::Idle: return "Idle";
    case priority::High: return "High";
    case priority::Realtime: return "Realtime";
    case priority::BelowNormal: return "BelowNormal";
    case priority::AboveNormal: return "AboveNormal";
    default: return "";
  }
}

class ProcessesContractTest : public ::testing::TestWithParam<ProcessTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  Processes& processes() { return target_->platform().processes(); }

  std::optional<ProcessEntry> Find(uint32_t id) {
    auto snapshot = processes().Snapshot();
    EXPECT_TRUE(snapshot.ok());
    if (!snapshot) return std::nullopt;
    for (const ProcessEntry& entry : *snapshot) {
      if (entry.id == id) return entry;
    }
    return std::nullopt;
  }
  std::string Comparable(std::string path) {
    return target_->CaseInsensitivePaths() ? base::text::AsciiUpper(path) : path;
  }

  std::unique_ptr<ProcessTarget> target_;
};

TEST_P(ProcessesContractTest, TheWalkShowsAStartedProgramWithItsFacts) {
  const uint32_t id = target_->StartWaiting("kx-waiter.exe");
  ASSERT_NE(id, 0u);
  const auto entry = Find(id);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->exeName, "kx-waiter.exe");
  EXPECT_EQ(entry->parentId, processes().CurrentProcessId());
  EXPECT_GE(entry->threadCount, 1u);
  EXPECT_GT(entry->basePriority, 0);
}

TEST_P(ProcessesContractTest, TheWalkListsEveryIdOnce) {
  const uint32_t first = target_->StartWaiting("kx-one.exe");
  const uint32_t second = target_->StartWaiting("kx-two.exe");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  auto snapshot = processes().Snapshot();
  ASSERT_TRUE(snapshot.ok());
  std::vector<uint32_t> ids;
  for (const ProcessEntry& entry : *snapshot) ids.push_back(entry.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), first));
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), second));
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), processes().CurrentProcessId()));
}

// The watch asks for the walk again and again: what it is given keeps up with programs
// that start and end between two calls.
TEST_P(ProcessesContractTest, TheWatchWalkKeepsUpWithProgramsThatStartAndEnd) {
  const auto watched = [&](uint32_t id) -> std::optional<std::string> {
    auto snapshot = processes().WatchSnapshot();
    EXPECT_TRUE(snapshot.ok());
    if (!snapshot) return std::nullopt;
    for (const ProcessEntry& entry : *snapshot) {
      if (entry.id == id) return entry.exeName;
    }
    return std::nullopt;
  };
  const uint32_t first = target_->StartWaiting("kx-first.exe");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(watched(first), "kx-first.exe");
  const uint32_t second = target_->StartWaiting("kx-second.exe");
  ASSERT_NE(second, 0u);
  EXPECT_EQ(watched(second), "kx-second.exe");
  EXPECT_EQ(watched(first), "kx-first.exe");
  ASSERT_TRUE(processes().Terminate(first, 0).ok());
  ASSERT_TRUE(target_->WaitEnded(first, 10000));
  EXPECT_EQ(watched(first), std::nullopt);
  EXPECT_EQ(watched(second), "kx-second.exe");
  EXPECT_EQ(watched(processes().CurrentProcessId()).has_value(), true);
}

// The watch's walk is the cheapest the system has, yet it names what the full walk
// names: the same processes by id, each with the same executable name, and when each
// started, which tells a process from a later one given its id.
TEST_P(ProcessesContractTest, TheWatchWalkNamesWhatTheFullWalkNames) {
  const uint32_t first = target_->StartWaiting("kx-cheap-one.exe");
  const uint32_t second = target_->StartWaiting("kx-cheap-two.exe");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  auto watched = processes().WatchSnapshot();
  auto full = processes().Snapshot();
  ASSERT_TRUE(watched.ok());
  ASSERT_TRUE(full.ok());
  std::map<uint32_t, ProcessEntry> byId;
  for (const ProcessEntry& entry : *full) byId.emplace(entry.id, entry);
  // Others' programs may start, end or run another program between the two walks: of
  // those both name, nearly all agree, and ours exactly.
  size_t common = 0;
  size_t agreeing = 0;
  for (const ProcessEntry& entry : *watched) {
    const auto same = byId.find(entry.id);
    if (same == byId.end()) continue;
    ++common;
    if (entry.exeName == same->second.exeName && entry.parentId == same->second.parentId) ++agreeing;
  }
  EXPECT_GE(common * 10, full->size() * 9);
  EXPECT_GE(agreeing * 10, common * 9);
  for (const auto& [id, name] : {std::pair{first, "kx-cheap-one.exe"}, std::pair{second, "kx-cheap-two.exe"}}) {
    const auto listed = std::find_if(watched->begin(), watched->end(), [id](const auto& e) { return e.id == id; });
    ASSERT_NE(listed, watched->end()) << name;
    EXPECT_EQ(listed->exeName, name);
    EXPECT_NE(listed->started, 0u) << name;
    ASSERT_NE(byId.count(id), 0u) << name;
    EXPECT_EQ(byId.at(id).exeName, name);
    EXPECT_EQ(byId.at(id).parentId, listed->parentId) << name;
  }
}

TEST_P(ProcessesContractTest, MainExecutablePathIsTheFileTheProgramRunsFrom) {
  const uint32_t id = target_->StartWaiting("kx-path.exe");
  ASSERT_NE(id, 0u);
  auto path = processes().MainExecutablePath(id);
  ASSERT_TRUE(path.ok()) << path.error().text;
  EXPECT_EQ(Comparable(*path), Comparable(target_->At("kx-path.exe")));
}

// A process runs a file, not a name: the file it started from, read through the
// process, and no other file, whatever its name or letter case.
TEST_P(ProcessesContractTest, AProcessRunsTheFileItStartedFromAndNoOther) {
  const uint32_t id = target_->StartWaiting("kx-runs.exe");
  ASSERT_NE(id, 0u);
  Files& files = target_->platform().files();
  const std::vector<uint8_t> other{'M', 'Z', 'n', 'o', 't', ' ', 'i', 't'};
  ASSERT_TRUE(files.WriteAllAtomic(target_->At("kx-not-it.exe"), other).ok());
  auto opened = processes().OpenProcess(id, ProcessAccess::Query);
  ASSERT_TRUE(opened.ok()) << opened.error().text;
  ProcessHandle& process = **opened;

  const struct {
    const char* what;
    std::string path;
    bool runs;
  } cases[] = {
      {"its own file", target_->At("kx-runs.exe"), true},
      {"another file beside it", target_->At("kx-not-it.exe"), false},
      {"a name where nothing is", target_->At("kx-nothing.exe"), false},
      {"the folder it is in", target_->Root(), false},
      {"an empty path", "", false},
  };
  for (const auto& c : cases) {
    auto runs = process.RunsFile(c.path);
    ASSERT_TRUE(runs.ok()) << c.what << ": " << runs.error().text;
    EXPECT_EQ(*runs, c.runs) << c.what;
  }
  if (target_->CaseInsensitivePaths()) {
    EXPECT_EQ(process.RunsFile(base::text::AsciiUpper(target_->At("kx-runs.exe"))).ok(), true);
    EXPECT_TRUE(*process.RunsFile(base::text::AsciiUpper(target_->At("kx-runs.exe"))));
  }

  // Its image is the file a handle opened on that name reaches.
  auto folder = files.OpenFolder(target_->Root());
  ASSERT_TRUE(folder.ok());
  auto file = (*folder)->OpenFile("kx-runs.exe");
  ASSERT_TRUE(file.ok());
  auto image = process.ImageIdentity();
  ASSERT_TRUE(image.ok()) << image.error().text;
  EXPECT_EQ(*image, (*file)->Identity());
  auto otherFile = (*folder)->OpenFile("kx-not-it.exe");
  ASSERT_TRUE(otherFile.ok());
  EXPECT_NE(*image, (*otherFile)->Identity());

  std::vector<uint8_t> throughProcess(64);
  std::vector<uint8_t> throughName(64);
  auto read = process.ReadImageAt(0, throughProcess);
  ASSERT_TRUE(read.ok()) << read.error().text;
  ASSERT_GT(*read, 0u);
  ASSERT_EQ(*files.ReadAt(target_->At("kx-runs.exe"), 0, throughName), *read);
  EXPECT_EQ(throughProcess, throughName);
  auto size = process.ImageSize();
  ASSERT_TRUE(size.ok()) << size.error().text;
  EXPECT_EQ(*size, *files.FileSize(target_->At("kx-runs.exe")));

  ASSERT_TRUE(processes().Terminate(id, 0).ok());
  ASSERT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_EQ(ErrorOf(process.ImageIdentity()), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(process.RunsFile(target_->At("kx-runs.exe"))), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(process.ReadImageAt(0, throughProcess)), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(process.ImageSize()), base::errc::FileNotFound);
}

TEST_P(ProcessesContractTest, TerminateEndsTheProgramAndItLeavesTheWalk) {
  const uint32_t id = target_->StartWaiting("kx-victim.exe");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(processes().Terminate(id, 0).ok());
  EXPECT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_FALSE(Find(id).has_value());
  // Its executable is free again: the file can be deleted.
  EXPECT_EQ(ErrorOf(target_->platform().files().Delete(target_->At("kx-victim.exe"))), 0);
}

TEST_P(ProcessesContractTest, AProcessThatIsGoneIsFileNotFound) {
  const uint32_t id = target_->StartWaiting("kx-gone.exe");
  ASSERT_NE(id, 0u);
  auto held = processes().OpenProcess(id, ProcessAccess::Query | ProcessAccess::ReadMemory);
  ASSERT_TRUE(held.ok());
  ASSERT_TRUE(processes().Terminate(id, 0).ok());
  ASSERT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_EQ(ErrorOf((*held)->ListFacts()), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(processes().Terminate(id, 0)), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(processes().MainExecutablePath(id)), base::errc::FileNotFound);
  // Id 0 never names a process that can be ended (on Linux it would be our own group).
  EXPECT_EQ(ErrorOf(processes().Terminate(0, 0)), base::errc::FileNotFound);
}

TEST_P(ProcessesContractTest, TheIdListHoldsEveryProgramOnce) {
  const uint32_t first = target_->StartWaiting("kx-ids-one.exe");
  const uint32_t second = target_->StartWaiting("kx-ids-two.exe");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  auto ids = processes().ProcessIds();
  ASSERT_TRUE(ids.ok());
  std::vector<uint32_t> sorted = *ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (uint32_t id : {first, second, processes().CurrentProcessId()}) {
    EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), id)) << id;
  }
}

TEST_P(ProcessesContractTest, AnOpenProcessGivesItsImageAndModulesMainFirst) {
  // A long name: no path is cut to a fixed buffer.
  const std::string name = "kx-" + std::string(180, 'm') + ".exe";
  const uint32_t id = target_->StartWaiting(name);
  ASSERT_NE(id, 0u);
  auto opened = processes().OpenProcess(id, ProcessAccess::Query | ProcessAccess::ReadModules);
  ASSERT_TRUE(opened.ok()) << opened.error().text;
  ProcessHandle& process = **opened;
  EXPECT_EQ(process.Id(), id);
  auto image = process.MainImagePath();
  ASSERT_TRUE(image.ok()) << image.error().text;
  EXPECT_EQ(Comparable(*image), Comparable(target_->At(name)));
  // A program that has only just started may not have its module list yet.
  auto modules = process.ModulePaths();
  for (int i = 0; i < 500 && !modules.ok(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    modules = process.ModulePaths();
  }
  ASSERT_TRUE(modules.ok()) << modules.error().text;
  ASSERT_FALSE(modules->empty());
  EXPECT_EQ(Comparable(modules->front()), Comparable(target_->At(name)));
  std::vector<std::string> sorted = *modules;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // Opened for reading only, it cannot end the process.
  EXPECT_EQ(ErrorOf(process.Terminate(0)), base::errc::PermissionDenied);
}

TEST_P(ProcessesContractTest, AHandleNeverReachesBeyondTheProcessItOpened) {
  const uint32_t id = target_->StartWaiting("kx-handle.exe");
  ASSERT_NE(id, 0u);
  auto opened =
      processes().OpenProcess(id, ProcessAccess::Query | ProcessAccess::ReadModules | ProcessAccess::Terminate);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE((*opened)->Terminate(0).ok());
  ASSERT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_EQ(ErrorOf((*opened)->MainImagePath()), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf((*opened)->ModulePaths()), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf((*opened)->Terminate(0)), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(processes().OpenProcess(id, ProcessAccess::Query)), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(processes().OpenProcess(0, ProcessAccess::Query)), base::errc::FileNotFound);
  EXPECT_TRUE(processes().ThreadsOf(id)->empty());
}

TEST_P(ProcessesContractTest, ThreadsAreSuspendedAndResumedOnceEach) {
  const uint32_t id = target_->StartWaiting("kx-threads.exe");
  ASSERT_NE(id, 0u);
  auto threads = processes().ThreadsOf(id);
  ASSERT_TRUE(threads.ok());
  ASSERT_FALSE(threads->empty());
  for (const ThreadEntry& thread : *threads) EXPECT_EQ(thread.ownerId, id);
  const uint32_t thread = threads->front().id;
  if (processes().SuspendsThreads()) {
    auto first = processes().SuspendThread(thread);
    auto second = processes().SuspendThread(thread);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    auto firstResume = processes().ResumeThread(thread);
    auto secondResume = processes().ResumeThread(thread);
    ASSERT_TRUE(firstResume.ok());
    ASSERT_TRUE(secondResume.ok());
    // Suspend counts add up and come down one by one.
    EXPECT_EQ(*first, 0u);
    EXPECT_EQ(*second, 1u);
    EXPECT_EQ(*firstResume, 2u);
    EXPECT_EQ(*secondResume, 1u);
    auto idle = processes().ResumeThread(thread);
    ASSERT_TRUE(idle.ok());
    EXPECT_EQ(*idle, 0u);
  } else {
    // Where nothing is ever stopped, both are refused and change nothing.
    EXPECT_EQ(ErrorOf(processes().SuspendThread(thread)), base::errc::PathFileAccessError);
    EXPECT_EQ(ErrorOf(processes().ResumeThread(thread)), base::errc::PathFileAccessError);
  }
  // Running again, it can be ended as usual.
  ASSERT_TRUE(processes().Terminate(id, 0).ok());
  EXPECT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_EQ(ErrorOf(processes().SuspendThread(thread)), base::errc::FileNotFound);
}

TEST_P(ProcessesContractTest, TheProgramNeverSuspendsItself) {
  auto threads = processes().ThreadsOf(processes().CurrentProcessId());
  ASSERT_TRUE(threads.ok());
  ASSERT_FALSE(threads->empty());
  EXPECT_EQ(ErrorOf(processes().SuspendThread(threads->front().id)), base::errc::PermissionDenied);
}

TEST_P(ProcessesContractTest, AStartedProgramHasAWorkingSetOurPriorityClassAndOurOwner) {
  const uint32_t id = target_->StartWaiting("kx-facts.exe");
  ASSERT_NE(id, 0u);
  auto process = processes().OpenProcess(id, ProcessAccess::Query | ProcessAccess::ReadMemory);
  ASSERT_TRUE(process.ok()) << process.error().text;
  auto workingSet = (*process)->WorkingSetSize();
  ASSERT_TRUE(workingSet.ok()) << workingSet.error().text;
  EXPECT_GT(*workingSet, 0u);
  auto priorityClass = (*process)->PriorityClass();
  ASSERT_TRUE(priorityClass.ok()) << priorityClass.error().text;
  // A child starts in its parent's class (normal, unless the tests run under nice).
  auto self = processes().OpenProcess(processes().CurrentProcessId(), ProcessAccess::Query);
  ASSERT_TRUE(self.ok());
  auto ownClass = (*self)->PriorityClass();
  ASSERT_TRUE(ownClass.ok());
  EXPECT_EQ(*priorityClass, *ownClass);
  EXPECT_NE(PriorityName(*priorityClass), "");
  // Without the access asked for, the facts are refused.
  auto queryOnly = processes().OpenProcess(id, ProcessAccess::Query);
  ASSERT_TRUE(queryOnly.ok());
  EXPECT_EQ(ErrorOf((*queryOnly)->WorkingSetSize()), base::errc::PermissionDenied);

  // The list's facts at once are the same facts.
  auto listed = (*process)->ListFacts();
  ASSERT_TRUE(listed.ok()) << listed.error().text;
  EXPECT_EQ(listed->imagePath, *(*process)->MainImagePath());
  EXPECT_EQ(listed->priorityClass, std::optional<uint32_t>(*priorityClass));
  ASSERT_TRUE(listed->workingSet.has_value());
  EXPECT_GT(*listed->workingSet, 0u);
  auto listedQueryOnly = (*queryOnly)->ListFacts();
  ASSERT_TRUE(listedQueryOnly.ok());
  EXPECT_EQ(listedQueryOnly->priorityClass, listed->priorityClass);
  EXPECT_EQ(listedQueryOnly->workingSet, std::nullopt);

  auto owners = processes().ProcessOwners();
  ASSERT_TRUE(owners.ok()) << owners.error().text;
  const auto ownerOf = [&](uint32_t pid) -> std::optional<std::string> {
    for (const ProcessOwner& owner : *owners) {
      if (owner.processId == pid) return owner.securityId;
    }
    return std::nullopt;
  };
  const auto started = ownerOf(id);
  const auto ours = ownerOf(processes().CurrentProcessId());
  ASSERT_TRUE(started.has_value());
  ASSERT_TRUE(ours.has_value());
  EXPECT_EQ(*started, *ours);
  // Wine's session list names no owners; where an owner is named, it is an account.
  if (!ours->empty()) {
    auto account = processes().LookupAccount(*ours);
    ASSERT_TRUE(account.ok()) << account.error().text;
    EXPECT_FALSE(account->name.empty());
  }
  EXPECT_FALSE(processes().LookupAccount("not a security id").ok());

  ASSERT_TRUE(processes().Terminate(id, 0).ok());
  EXPECT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_EQ(ErrorOf((*process)->WorkingSetSize()), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf((*process)->PriorityClass()), base::errc::FileNotFound);
}

INSTANTIATE_TEST_SUITE_P(All, ProcessesContractTest, ::testing::ValuesIn(AllProcessTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace platform::contract
