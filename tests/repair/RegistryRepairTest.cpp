// RepairRegistry on the fake registry: a damaged registry ends in the state written
// out below (by hand, not from the repair's table), a second run changes nothing,
// and a user without administrator rights gets every refusal counted.
#include "repair/engine/RegistryRepair.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/fake/FakePlatform.h"

namespace repair {
namespace {

using platform::fake::FakePlatform;

// The damage malware leaves, and a few settings of the user's own that must survive.
struct Seed {
  // The root that the path starts from. Seeding a path under Users also creates the account's key,
  // which makes that account count as loaded.
  Hive hive;
  std::string path;
  // Empty for the key's default value, which the store's listings show as "(default)".
  std::string name;
  platform::RegistryValue value;
};

// With this as the open command of exefile, starting any program runs the named file instead and
// hands it the program's path as %1 and its arguments as %*. The repair must bring the command
// back to "%1" %* alone.
const std::string kExeHijack = "C:\\Windows\\svch0st.exe \"%1\" %*";

// Builds the registry that the repair starts from. Most entries must be reset or deleted, but the
// SecurityHealth autostart and the icon size of 32 are the user's own and appear unchanged in
// kRepaired. An entry added here needs its result in kRepaired too, unless the repair deletes it.
std::vector<Seed> Damage() {
  using platform::DwordValue;
  using platform::StringValue;
  // Used under both the user's and the machine's hive, because a policy can be set in either and
  // the repair has to clear both.
  const char* policySystem = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
  const char* policyExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
  const char* run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  // Ends in a backslash so that a program's name can be appended to give that program's own key.
  const char* ifeo = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\";
  return {
      {Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Shell",
       StringValue("Explorer.exe C:\\Windows\\worm.exe")},
      {Hive::ClassesRoot, "exefile\\shell\\open\\command", "", StringValue(kExeHijack)},
      {Hive::ClassesRoot, "exefile", "NeverShowExt", StringValue("")},
      {Hive::CurrentUser, policySystem, "DisableTaskMgr", DwordValue(1)},
      {Hive::LocalMachine, policySystem, "DisableTaskMgr", DwordValue(1)},
      {Hive::CurrentUser, policySystem, "DisableRegistryTools", DwordValue(1)},
      {Hive::LocalMachine, policySystem, "DisableRegistryTools", DwordValue(1)},
      {Hive::LocalMachine, policySystem, "EnableLUA", DwordValue(0)},
      {Hive::CurrentUser, policyExplorer, "NoRun", DwordValue(1)},
      {Hive::LocalMachine, policyExplorer, "NoFind", DwordValue(1)},
      {Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "Hidden", DwordValue(0)},
      {Hive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\HideFileExt",
       "HideFileExt", DwordValue(1)},
      {Hive::LocalMachine, run, "AVManager", StringValue("C:\\x\\avm.exe")},
      {Hive::LocalMachine, run, "kebodohan", StringValue("C:\\x\\k.exe")},
      {Hive::LocalMachine, run, "SecurityHealth", StringValue("C:\\Windows\\health.exe")},
      {Hive::LocalMachine, std::string(ifeo) + "taskkill.exe", "Debugger", StringValue("nul")},
      {Hive::Users, "S-1-5-21-1547161642-1343024091-725345543-500\\Software\\Policies\\Microsoft\\Windows\\System",
       "DisableCMD", DwordValue(1)},
      {Hive::CurrentUser, "Control Panel\\Desktop\\WindowMetrics", "Shell Icon Size", StringValue("32")},
  };
}

// Writes the seeds through the general registry interface, creating missing keys on the way.
// ASSERT_TRUE returns from this function only, so after a failed seed the calling test still goes
// on, with the failure recorded. Call it before DenyChanges, or the seeds themselves would be
// refused.
void Apply(platform::Registry& registry, const std::vector<Seed>& seeds) {
  for (const Seed& seed : seeds) {
    auto key = registry.CreateKey(seed.hive, seed.path);
    ASSERT_TRUE(key.ok()) << seed.path;
    ASSERT_TRUE((*key)->SetValue(seed.name, seed.value).ok()) << seed.path;
  }
}

// The store's values as "hkcu\key\path\name = text" lines, key path and name in lower
// case (the registry ignores case), the data as it is.
std::set<std::string> Lines(platform::MemoryRegistry& registry) {
  // A sorted set makes the comparison independent of the order in which the store lists its
  // values.
  std::set<std::string> lines;
  for (const auto& [where, value] : registry.Snapshot()) {
    // Entries that end in a backslash are keys, not values. Leaving them out means that an empty
    // key does not show in the result, so tests that care whether a key exists must ask KeyExists.
    if (where.back() == '\\') continue;
    std::string data;
    // The prefix keeps the types apart: the number 1 becomes "dword:1" and the text "1" becomes
    // "sz:1", so a value stored with the right content but the wrong type does not match. A value
    // that is neither number nor text leaves the data empty.
    if (auto number = platform::DwordOf(value)) {
      data = "dword:" + std::to_string(*number);
    } else if (auto text = platform::TextOf(value)) {
      // Each text must be stored with its terminating NUL.
      EXPECT_GE(value.data.size(), 2u) << where;
      // The OR of the last two bytes is 0 only when both are 0, which is the UTF-16 terminator. An
      // empty text passes with exactly the bytes 0, 0.
      EXPECT_EQ(value.data[value.data.size() - 2] | value.data.back(), 0) << where;
      data = "sz:" + *text;
    }
    // Only the place is put in lower case. The data keeps its case and its spaces, so
    // "Explorer.exe " with its trailing space is not taken for "Explorer.exe".
    lines.insert(base::text::AsciiLower(where) + " = " + data);
  }
  return lines;
}

// The expected end state: every value the repair writes, the user's own settings that
// it leaves, and none of the values and keys it deletes.
const std::set<std::string> kRepaired = {
    "hkcr\\batfile\\shell\\open\\command\\(default) = sz:\"%1\" %*",
    "hkcr\\cmdfile\\shell\\open\\command\\(default) = sz:\"%1\" %*",
    "hkcr\\comfile\\shell\\open\\command\\(default) = sz:\"%1\" %*",
    "hkcr\\exefile\\shell\\open\\command\\(default) = sz:\"%1\" %*",
    "hkcr\\lnkfile\\shell\\open\\command\\(default) = sz:\"%1\" %*",
    "hkcr\\piffile\\shell\\open\\command\\(default) = sz:\"%1\" %*",
    "hkcr\\regfile\\shell\\open\\command\\(default) = sz:regedit.exe %1",
    "hkcr\\scrfile\\shell\\open\\command\\(default) = sz:\"%1\" %*",
    "hkcu\\control panel\\desktop\\scrnsave.exe = sz:",
    "hkcu\\control panel\\desktop\\windowmetrics\\shell icon size = sz:32",
    "hkcu\\software\\microsoft\\internet explorer\\main\\start page = "
    "sz:http://www.microsoft.com/isapi/redir.dll?prd={SUB_PRD}&clcid={SUB_CLSID}&pver={SUB_PVER}&ar=home",
    "hkcu\\software\\microsoft\\internet explorer\\main\\window title = sz:",
    "hkcu\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\hidden = dword:2",
    "hkcu\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\hidefileext = dword:1",
    "hkcu\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\showsuperhidden = dword:0",
    "hkcu\\software\\microsoft\\windows\\currentversion\\explorer\\cabinetstate\\fullpathaddress = dword:1",
    "hkcu\\software\\microsoft\\windows\\currentversion\\policies\\winoldapp\\disabled = dword:0",
    "hkcu\\software\\microsoft\\windows\\shellnoroam\\muicache\\@shell32.dll,-30508 = "
    "sz:Hide protected operating system files (Recommended)",
    "hklm\\software\\microsoft\\internet explorer\\main\\start page = "
    "sz:http://www.microsoft.com/isapi/redir.dll?prd={SUB_PRD}&clcid={SUB_CLSID}&pver={SUB_PVER}&ar=home",
    "hklm\\software\\microsoft\\windows nt\\currentversion\\aedebug\\auto = sz:0",
    "hklm\\software\\microsoft\\windows nt\\currentversion\\registeredorganization = sz:KESTRIX-PC",
    "hklm\\software\\microsoft\\windows nt\\currentversion\\registeredowner = sz:张三",
    "hklm\\software\\microsoft\\windows nt\\currentversion\\winlogon\\shell = sz:Explorer.exe ",
    "hklm\\software\\microsoft\\windows nt\\currentversion\\winlogon\\userinit = sz:userinit.exe",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\bitmap = "
    "sz:%SystemRoot%\\system32\\SHELL32.dll,4",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\checkedvalue = dword:2",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\defaultvalue = dword:2",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\text = "
    "sz:@shell32.dll,-30499",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\type = sz:group",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\nohidden\\checkedvalue "
    "= dword:2",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\nohidden\\defaultvalue "
    "= dword:2",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\nohidden\\text = "
    "sz:@shell32.dll,-30501",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\nohidden\\type = "
    "sz:radio",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\showall\\checkedvalue = "
    "dword:1",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\showall\\defaultvalue = "
    "dword:2",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\showall\\text = "
    "sz:@shell32.dll,-30500",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidden\\showall\\type = "
    "sz:radio",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidefileext\\checkedvalue = "
    "dword:1",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidefileext\\defaultvalue = "
    "dword:1",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidefileext\\text = "
    "sz:@shell32.dll,-30503",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidefileext\\type = "
    "sz:checkbox",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\hidefileext\\uncheckedvalue = "
    "dword:0",
    "hklm\\software\\microsoft\\windows\\currentversion\\explorer\\advanced\\folder\\superhidden\\text = "
    "sz:@shell32.dll,-30508",
    "hklm\\software\\microsoft\\windows\\currentversion\\policies\\winoldapp\\disabled = dword:0",
    "hklm\\software\\microsoft\\windows\\currentversion\\run\\securityhealth = sz:C:\\Windows\\health.exe",
    "hklm\\software\\policies\\microsoft\\windows nt\\systemrestore\\disableconfig = dword:0",
    "hklm\\software\\policies\\microsoft\\windows nt\\systemrestore\\disablesr = dword:0",
    "hklm\\software\\policies\\microsoft\\windows\\installer\\disablemsi = dword:0",
    "hklm\\software\\policies\\microsoft\\windows\\installer\\limitsystemrestorecheckpointing = dword:0",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\alternateshell = sz:cmd.exe",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\minimal\\dmboot.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\minimal\\dmio.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\minimal\\dmload.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\minimal\\sermouse.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\minimal\\sr.sys\\(default) = sz:FSFilter System Recovery",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\minimal\\vga.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\minimal\\vgasave.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\dmboot.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\dmiot.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\rdpcdd.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\rdpdd.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\rdpwd.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\sermouse.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\tdpipe.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\tdtcp.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\vga.sys\\(default) = sz:Driver",
    "hklm\\system\\currentcontrolset\\control\\safeboot\\network\\vgasave.sys\\(default) = sz:Driver",
};

// Gives each test a fresh fake platform that already holds the damage, with a journal that starts
// empty. A test that needs a machine without the damage has to make its own platform.
class RegistryRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Apply(platform.registry(), Damage());
    // Seeding is journalled like any other change. Without this, the tests that count entries or
    // compare their positions would meet the seeds' lines as well as the repair's.
    store().Journal().clear();
  }
  // Runs the repair with fixed owner details, which kRepaired expects as RegisteredOwner and
  // RegisteredOrganization in this order. Each call adds to pumps, so a test that runs the repair
  // twice sees the sum of both runs.
  RepairReport Repair() {
    return RepairRegistry(platform, {"张三", "KESTRIX-PC"}, [this] { ++pumps; });
  }
  // The same registry that platform.registry() hands to the repair, but as its concrete type,
  // which also offers the journal, the snapshot and DenyChanges.
  platform::MemoryRegistry& store() { return platform.fakeRegistry(); }

  FakePlatform platform;
  int pumps = 0;
};

TEST_F(RegistryRepairTest, DamageEndsInTheRepairedState) {
  const RepairReport report = Repair();
  // Compares whole sets, so a value left over from the damage fails the test just as a missing or
  // wrong one does. Keys without values are invisible here, which is why the checks below ask for
  // keys by path.
  EXPECT_EQ(Lines(store()), kRepaired);
  // Keys the repair deletes, and the accounts it must not invent.
  EXPECT_FALSE(store().KeyExists(Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"));
  EXPECT_FALSE(
      store().KeyExists(Hive::LocalMachine,
                        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\taskkill.exe"));
  // Only the program's own key goes. The parent is shared by the entries of other programs and has
  // to stay.
  EXPECT_TRUE(store().KeyExists(Hive::LocalMachine,
                                "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options"));
  EXPECT_FALSE(store().KeyExists(
      Hive::Users, "S-1-5-21-1547161642-1343024091-725345543-500\\Software\\Policies\\Microsoft\\Windows\\System"));
  EXPECT_TRUE(store().KeyExists(Hive::Users, "S-1-5-21-1547161642-1343024091-725345543-500\\Software\\Policies"));
  // The damage seeds only one of the two accounts. A repair that created missing keys under Users
  // would leave a key for this one.
  EXPECT_FALSE(store().KeyExists(Hive::Users, "S-1-5-21-1417001333-1060284298-725345543-500"));

  // One outcome for each step of the table, in table order, so step n is found at index n - 1 in
  // all the tests below.
  ASSERT_EQ(report.outcomes.size(), 105u);
  EXPECT_EQ(report.NotDone(), 0);
  EXPECT_EQ(report.Count(StepOutcome::Kept), 0);
  EXPECT_EQ(report.icons, IconRefresh::Refreshed);
  // The callback is not called once per step: 105 steps give two calls.
  EXPECT_EQ(pumps, 2);
  // The shell's icons are rebuilt last, with the desktop held.
  const auto& journal = store().Journal();
  // Guards the iterator arithmetic below, which would step before the beginning of a shorter
  // journal.
  ASSERT_GE(journal.size(), 6u);
  // The icon size is set twice, with a broadcast after each, and kRepaired still shows 32 at the
  // end: the value is changed for a moment and then put back. The two set lines look the same
  // because the journal notes the place of a write, not its data. Unlocking the desktop has to be
  // the final entry.
  EXPECT_EQ(
      std::vector<std::string>(journal.end() - 6, journal.end()),
      (std::vector<std::string>{
          "lock desktop", "set HKCU\\Control Panel\\Desktop\\WindowMetrics\\Shell Icon Size", "broadcast 42 10000",
          "set HKCU\\Control Panel\\Desktop\\WindowMetrics\\Shell Icon Size", "broadcast 42 10000", "unlock desktop"}));
}

TEST_F(RegistryRepairTest, StepsRunInTableOrderWithStepFiftyNineLast) {
  (void)Repair();
  const auto& journal = store().Journal();
  // Gives the position of a line's first appearance, or the journal's size when it is absent. A
  // line missing on the left of the comparisons below therefore fails them, as no position is
  // greater than the size.
  const auto at = [&](const std::string& line) {
    return std::find(journal.begin(), journal.end(), line) - journal.begin();
  };
  const std::string shell = "set HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Shell";
  // Steps 1 and 59 both write Shell, first without and then with a trailing space. Each differs
  // from what is stored at that moment, so both writes reach the journal, and the later one
  // decides the end state.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), shell), 2);
  EXPECT_LT(at("set HKCR\\exefile\\shell\\open\\command\\(default)"),
            at("delete value HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\DisableTaskMgr"));
  // The position of a key's deletion matters for the steps that delete single values from it: once
  // the key is gone they would find nothing and leave no entry of their own.
  EXPECT_LT(at("delete key HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"),
            at("set HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Userinit"));
}

TEST_F(RegistryRepairTest, RunningTwiceEndsAsRunningOnce) {
  (void)Repair();
  const auto once = store().Snapshot();
  const RepairReport second = Repair();
  // Compares the stored state and not the journal, so a value that is changed and put back during
  // the second run does not count as a difference.
  EXPECT_EQ(store().Snapshot(), once);
  EXPECT_EQ(second.NotDone(), 0);
}

TEST_F(RegistryRepairTest, AfterAnAdministratorsRepairAStandardUserIsRefusedNothing) {
  ASSERT_EQ(Repair().NotDone(), 0);
  const auto repaired = store().Snapshot();
  // Denied only after the first repair, which needs to write to both hives. The user's own hive
  // stays open to changes, as it would for a standard user.
  store().DenyChanges(Hive::LocalMachine);
  store().DenyChanges(Hive::ClassesRoot);
  const RepairReport report = Repair();
  // Every machine value already holds what the repair writes; step 1's "Explorer.exe"
  // is written over by step 59's "Explorer.exe " in any run, and is judged by it.
  EXPECT_EQ(report.NotDone(), 0);
  EXPECT_EQ(report.outcomes[0], StepOutcome::Unchanged);
  EXPECT_EQ(report.outcomes[58], StepOutcome::Unchanged);
  // Equal to the number of steps although nothing in the denied hives changed, so Repaired() also
  // counts steps that found their value already right or had nothing left to delete.
  EXPECT_EQ(report.Repaired(), 105);
  EXPECT_EQ(store().Snapshot(), repaired);
}

TEST_F(RegistryRepairTest, PolicyKeyWithSubkeysIsKeptAndToldApart) {
  // The repair deletes this policy key as a whole in step 49. With a subkey below it the key
  // cannot go, and the outcome is Kept.
  ASSERT_TRUE(platform.registry()
                  .CreateKey(Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\Audit")
                  .ok());
  const RepairReport report = Repair();
  EXPECT_EQ(report.outcomes[48], StepOutcome::Kept);
  // A kept key is neither refused nor failed, so it is not among the steps reported as not done.
  EXPECT_EQ(report.NotDone(), 0);
  EXPECT_TRUE(store().KeyExists(Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"));
}

TEST_F(RegistryRepairTest, WithoutAdministratorRightsEveryRefusalIsCounted) {
  // A fresh machine where only the task manager policy was set, by an administrator.
  FakePlatform user;
  Apply(user.registry(), {{Hive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                           "DisableTaskMgr", platform::DwordValue(1)},
                          {Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                           "DisableTaskMgr", platform::DwordValue(1)}});
  user.fakeRegistry().DenyChanges(Hive::LocalMachine);
  user.fakeRegistry().DenyChanges(Hive::ClassesRoot);
  // Run without a progress callback, which may be left out.
  const RepairReport report = RepairRegistry(user, {"tester", "PC"});
  // Refused: the 57 writes into HKLM and HKCR, and step 11's delete of the one value
  // the machine's policy key holds. The other deletes, steps 13 and 67 from that key
  // among them, find nothing to delete.
  EXPECT_EQ(report.Count(StepOutcome::Refused), 58);
  // Steps are numbered from 1 and outcomes from 0, so step 11 is read at index 10.
  for (int step : {1, 2, 9, 11, 21, 42, 46, 47, 55, 59, 88, 89, 105}) {
    EXPECT_EQ(report.outcomes[static_cast<size_t>(step - 1)], StepOutcome::Refused) << "step " << step;
  }
  // Steps 13 and 67 aim at the denied machine hive and are still Absent: the key is there, but not
  // the value they delete, so no change is asked for that could be refused.
  for (int step : {13, 17, 37, 61, 67, 68, 69, 82}) {
    EXPECT_EQ(report.outcomes[static_cast<size_t>(step - 1)], StepOutcome::Absent) << "step " << step;
  }
  // These steps succeed because the hives they change are not denied. Step 49 still finds the
  // user's policy key, since deleting its one value earlier left the key itself in place.
  for (int step : {10, 20, 41, 43, 48, 49, 56, 57, 66, 87}) {
    EXPECT_EQ(report.outcomes[static_cast<size_t>(step - 1)], StepOutcome::Done) << "step " << step;
  }
  EXPECT_EQ(report.outcomes[43], StepOutcome::Absent);  // step 44: that account is not loaded
  EXPECT_EQ(report.Count(StepOutcome::Failed), 0);
  // NotDone() is the sum of refused and failed steps, here 58 + 0. The absent ones do not add to
  // it.
  EXPECT_EQ(report.NotDone(), 58);
  // The machine's policy is still in force, the user's is gone.
  cRegistry registry(user.registry());
  // Denying changes does not stop reads. The default of 0 differs from the seeded 1, so a value
  // that had been deleted after all would show.
  EXPECT_EQ(
      registry.GetSettingLong(Hive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                              "DisableTaskMgr", 0),
      1);
  EXPECT_FALSE(user.fakeRegistry().KeyExists(Hive::CurrentUser,
                                             "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"));
}

// A step on a value is described by hive, path and value name, with "(default)" standing for an
// empty name. Step 49, at index 48, deletes a whole key, so its text ends with the key and names
// no value.
TEST(RepairTable, DescribesStepsForMessages) {
  EXPECT_EQ(DescribeStep(kRepairSteps[0]), "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Shell");
  EXPECT_EQ(DescribeStep(kRepairSteps[1]), "HKCR\\exefile\\shell\\open\\command\\(default)");
  EXPECT_EQ(DescribeStep(kRepairSteps[54]), "HKLM\\SYSTEM\\CurrentControlSet\\Control\\SafeBoot\\AlternateShell");
  EXPECT_EQ(DescribeStep(kRepairSteps[48]), "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");
}

}  // namespace
}  // namespace repair
