// The console's switch, counters and timers, the alert Shield and the notice PesanQOR.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "ConsoleFixture.h"

namespace protection::testing {
namespace {

using Tone = platform::fake::FakeShell::Tone;

TEST_F(ConsoleTest, StartUpEndsWithProtectionOnAndTheNoticeSlidingIn) {
  FrmTest& f = Started();
  EXPECT_TRUE(f.ProtectionIsOn());
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(f.Command4->Caption(), "Stop RTP");
  // The console's caption ends in an ASCII exclamation mark and the notice's title below in a
  // full-width one. They are different strings, so one cannot stand in for the other.
  EXPECT_EQ(f.lblMonme.Caption(), "防御已激活!");
  EXPECT_EQ(f.lblMonme.ForeColor(), gfx::colors::Blue);
  EXPECT_TRUE(f.tmrProcRef.IsRunning());
  PesanQOR* notice = host.notice.IfLoaded();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->Visible());
  EXPECT_TRUE(notice->Topmost());
  EXPECT_EQ(notice->Label1.Caption(), "防御已激活！");
  EXPECT_EQ(notice->Label2.Caption(), "主动防御已激活. Kestrix 正在保护您的计算机不受病毒侵犯. ");
  EXPECT_FALSE(notice->Image2.Visible());
  EXPECT_TRUE(notice->Picture2.Visible());
  EXPECT_FALSE(notice->Label3.Visible());
}

// What the console and the notice must show after one click of Command4 that leaves protection in
// the state given by on.
struct SwitchState {
  bool on;
  const char* command4;
  const char* state;
  gfx::Color colour;
  const char* noticeTitle;
  const char* noticeText;
};

TEST_F(ConsoleTest, TheSwitchTurnsProtectionOverWithItsTextsAndNotices) {
  // The order matters: Started() leaves protection on, so the first click switches it off and the
  // second on again. The table therefore ends where it began and can be run a second time.
  const SwitchState states[] = {
      {false, "Start RTP", "主动防御未激活", gfx::colors::Red, "警告 !!", "主动防御未激活. 您的计算机正处于危险之中! "},
      {true, "Stop RTP", "防御已激活!", gfx::colors::Blue, "防御已激活！",
       "主动防御已激活. Kestrix 正在保护您的计算机不受病毒侵犯. "},
  };
  FrmTest& f = Started();
  // Each state twice: on the notice still up from the switch before, then on a notice
  // that had closed.
  for (bool noticeClosedFirst : {false, true}) {
    for (const SwitchState& s : states) {
      SCOPED_TRACE(std::string(s.state) + (noticeClosedFirst ? ", a new notice" : ", the notice still up"));
      if (noticeClosedFirst) {
        host.notice.Unload();
        driver.Pump();
      }
      // A marker to tell "left alone" from "counted anew": switching off must leave 41 standing,
      // while switching on starts a full pass that resets the count and ends at 2, since a checked
      // process counts twice.
      f.lblCountVir.SetCaption("41");
      f.Command4->Click();
      EXPECT_EQ(f.ProtectionIsOn(), s.on);
      EXPECT_EQ(f.tmrProcRef.IsRunning(), s.on);
      EXPECT_EQ(f.Command4->Caption(), s.command4);
      EXPECT_EQ(f.lblMonme.Caption(), s.state);
      EXPECT_EQ(f.lblMonme.ForeColor(), s.colour);
      // Switching on runs a new full pass, which counts from 0 (one process to look at).
      EXPECT_EQ(f.lblCountVir.Caption(), s.on ? "2" : "41");
      ASSERT_TRUE(host.notice.IsLoaded());
      EXPECT_TRUE(host.notice->Visible());
      EXPECT_EQ(host.notice->Label1.Caption(), s.noticeTitle);
      EXPECT_EQ(host.notice->Label2.Caption(), s.noticeText);
      // Which shield shows: the warning one covers the other while protection is off.
      EXPECT_TRUE(host.notice->Picture2.Visible());
      EXPECT_FALSE(host.notice->Picture2.Picture().IsEmpty());
      EXPECT_EQ(host.notice->Image2.Visible(), !s.on);
      EXPECT_FALSE(host.notice->Image2.Picture().IsEmpty());
      EXPECT_EQ(host.notice->Image2.Bounds(), host.notice->Picture2.Bounds());
    }
  }
}

TEST_F(ConsoleTest, AThreatStartedBetweenTwoTicksIsStoppedCountedAndShown) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  FrmTest& f = Started();
  EXPECT_EQ(Counters(f), (std::vector<std::string>{"2", "0", "0", "0"}));
  // Started only after the start-up pass is over. Any earlier and that full pass would find the
  // threat, leaving nothing new for the tick to catch.
  const uint32_t evil = platform.fakeProcesses().Start("C:\\Temp\\evil.exe");
  f.tmrProcRef.Tick();
  EXPECT_FALSE(platform.fakeProcesses().IsRunning(evil));
  EXPECT_FALSE(platform.fakeFiles().Exists("C:\\Temp\\evil.exe"));
  EXPECT_TRUE(platform.fakeFiles().Exists("C:\\Kestrix\\Quarantine\\evil.exe.exe.zeq"));
  // The first counter goes from 2 to 3: a tick adds one look for the new program to the running
  // total, whereas a full pass restarts from 0.
  EXPECT_EQ(Counters(f), (std::vector<std::string>{"3", "1", "1", "1"}));
  EXPECT_EQ(f.lblCleanedVir.Caption(), "0");
  EXPECT_EQ(f.lblProcRun.Caption(), "2");
  EXPECT_FALSE(f.lstBox.Items().empty());

  Shield* shield = host.shield.IfLoaded();
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(shield->Visible());
  EXPECT_TRUE(shield->Topmost());
  EXPECT_EQ(shield->Caption(), "主动防御提醒");
  EXPECT_EQ(shield->lblFoundVir.Caption(), "1");
  EXPECT_EQ(shield->lblPathText.Caption(), "C:\\Temp\\evil.exe");
  EXPECT_EQ(shield->Label37.Caption(), " CLEANED VIRUSES + QUARANTINE FILE ");
  // The name is preceded by a line break, so it stands on the second line of the box.
  EXPECT_EQ(shield->TxVirus.Text(), "\r\nTrojan.Kx.Test");
  // The threat's name stands on the window like the texts beside it, in red.
  EXPECT_EQ(shield->TxVirus.Border(), ui::BorderStyle::None);
  EXPECT_EQ(shield->TxVirus.ForeColor(), gfx::colors::Red);
  EXPECT_EQ(platform.fakeShell().beeps, (std::vector<Tone>{{800, 80}, {500, 80}}));
}

TEST_F(ConsoleTest, TheAlertCountKeepsRunningWhileHiddenAndRestartsAfterTheCloseBox) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  FrmTest& f = Started();
  // One call is one detection: a listed file appears, its process starts, and a single tick of the
  // watch finds it.
  auto detect = [&](const std::string& path) {
    AddProgram(path, kEvil);
    platform.fakeProcesses().Start(path);
    f.tmrProcRef.Tick();
  };
  detect("C:\\Temp\\one.exe");
  // This button only hides the alert. The window stays loaded and keeps its count, which is why
  // the next detection shows 2 and makes no sound.
  ASSERT_TRUE(driver.Click(host.shield->Abutton1));
  EXPECT_FALSE(host.shield->Visible());
  detect("C:\\Temp\\two.exe");
  EXPECT_TRUE(host.shield->Visible());
  EXPECT_EQ(host.shield->lblFoundVir.Caption(), "2");
  EXPECT_EQ(host.shield->lblPathText.Caption(), "C:\\Temp\\two.exe");
  // Only the first showing beeped.
  EXPECT_EQ(platform.fakeShell().beeps.size(), 2u);

  // The close box unloads the window, and its count goes with it. The next detection loads a new
  // alert that starts at 1 and plays its two tones again (2 + 2 = 4), while the console's own
  // total runs on to 3.
  host.shield->CloseByUser();
  EXPECT_FALSE(host.shield.IsLoaded());
  detect("C:\\Temp\\three.exe");
  EXPECT_EQ(host.shield->lblFoundVir.Caption(), "1");
  EXPECT_EQ(platform.fakeShell().beeps.size(), 4u);
  EXPECT_EQ(f.lblFoundVir.Caption(), "3");
}

// One way the quarantine can end, with what must then be found on disk, in the counters and in the
// alert.
struct FileOutcome {
  const char* name;
  /// Makes the quarantine go this way once the threat runs.
  std::function<void(platform::fake::FakePlatform&)> arrange;
  bool fileStays;
  bool containerWritten;
  /// lblZabl ("移动") and lblDeleteVir after the detection.
  const char* moved;
  // Counted apart from moved, because a copy can reach quarantine while the original stays: that
  // case gives moved 1 and deleted 0.
  const char* deleted;
  const char* action;
  /// The failure box, or none.
  const char* box;
};

TEST(AlertActionTest, EachFileActionHasItsOwnText) {
  const std::pair<FileAction, const char*> texts[] = {
      {FileAction::Quarantined, " CLEANED VIRUSES + QUARANTINE FILE "},
      {FileAction::CopiedOriginalKept, "已隔离副本，但原文件未能删除"},
      {FileAction::QuarantineFailed, "隔离失败，文件已保留"},
      {FileAction::KeptByRule, "文件已保留"},
      {FileAction::FileGone, "文件已不在原处，无法隔离"},
  };
  // The outcome cases further down reach only the first three actions through the console, so the
  // texts for a kept and a vanished file are checked here by calling the function directly.
  for (const auto& [action, text] : texts) EXPECT_EQ(FileActionText(action), text);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FileOutcome. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FileOutcome& outcome, std::ostream* out) { *out << outcome.name; }

class ConsoleOutcomeTest : public ConsoleTest, public ::testing::WithParamInterface<FileOutcome> {};

TEST_P(ConsoleOutcomeTest, TheCountersAndTheAlertSayWhatBecameOfTheFile) {
  const FileOutcome& outcome = GetParam();
  ListThreat(kEvil, "Trojan.Kx.Test");
  FrmTest& f = Started();
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  // Runs after the program file exists and before the threat's process starts, so the obstacle is
  // already in place when the tick reaches the quarantine step.
  outcome.arrange(platform);
  const uint32_t evil = platform.fakeProcesses().Start("C:\\Temp\\evil.exe");
  // Drops whatever start-up may have shown, so that the boxes counted below come from this tick
  // alone.
  backend.ClearBoxes();
  f.tmrProcRef.Tick();

  // Holds for each outcome: the threat's process is ended even when its file could not be
  // quarantined or removed.
  EXPECT_FALSE(platform.fakeProcesses().IsRunning(evil));
  EXPECT_EQ(platform.fakeFiles().Exists("C:\\Temp\\evil.exe"), outcome.fileStays);
  EXPECT_EQ(platform.fakeFiles().Exists("C:\\Kestrix\\Quarantine\\evil.exe.exe.zeq"), outcome.containerWritten);
  EXPECT_EQ(f.lblFoundVir.Caption(), "1");
  EXPECT_EQ(f.lblZabl.Caption(), outcome.moved);
  EXPECT_EQ(f.lblDeleteVir.Caption(), outcome.deleted);
  EXPECT_EQ(f.lblCleanedVir.Caption(), "0");
  Shield* shield = host.shield.IfLoaded();
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(shield->Visible());
  EXPECT_EQ(shield->Label37.Caption(), outcome.action);
  EXPECT_EQ(shield->TxVirus.Text(), "\r\nTrojan.Kx.Test");
  // A null box means that no message may appear at all, not that its text goes unchecked.
  if (outcome.box) {
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, outcome.box);
    EXPECT_EQ(backend.Boxes()[0].caption, "ZEQ vuru");
    EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::Critical);
  } else {
    EXPECT_TRUE(backend.Boxes().empty());
  }
}

// A threat whose end is refused is not let go on: it stays suspended, and the notice
// says it could not be ended (the alert alone would read as if it had been).
TEST_F(ConsoleTest, AThreatThatCannotBeEndedStaysSuspendedAndTheNoticeSaysSo) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  FrmTest& f = Started();
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  platform::fake::FakeProcesses::Options stubborn;
  stubborn.ignoresTermination = true;
  stubborn.threadCount = 2;
  const uint32_t evil = platform.fakeProcesses().Start("C:\\Temp\\evil.exe", stubborn);
  f.tmrProcRef.Tick();
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(evil));
  // Proves more than the line before: the suspension made for the check was not undone when ending
  // the process failed, so the threat runs no code although it still exists.
  EXPECT_TRUE(platform.fakeProcesses().IsSuspended(evil));
  PesanQOR* notice = host.notice.IfLoaded();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->Visible());
  EXPECT_EQ(notice->Label1.Caption(), "无法结束威胁 !");
  EXPECT_EQ(notice->Label2.Caption(), "发现威胁，但无法结束其进程: C:\\Temp\\evil.exe");
  // A threat that was ended says nothing more than the alert.
  AddProgram("C:\\Temp\\evil2.exe", kEvil);
  // Emptied so that any new notice text would show. The first threat is still there during the
  // next tick, so the label staying empty also shows that it is not reported a second time.
  notice->Label2.SetCaption("");
  platform.fakeProcesses().Start("C:\\Temp\\evil2.exe");
  f.tmrProcRef.Tick();
  EXPECT_EQ(notice->Label2.Caption(), "");
}

// The last argument turns each outcome's name into part of the test name. GoogleTest accepts only
// unique names of ASCII letters and digits there, so a new case must not have spaces in its name.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ConsoleOutcomeTest,
    ::testing::Values(FileOutcome{"Quarantined", [](platform::fake::FakePlatform&) {}, false, true, "1", "1",
                                  " CLEANED VIRUSES + QUARANTINE FILE ", nullptr},
                      // A second copy of the program that cannot be ended holds its file: the copy is
                      // in quarantine, the original stays.
                      FileOutcome{"CopiedOriginalKept",
                                  [](platform::fake::FakePlatform& machine) {
                                    platform::fake::FakeProcesses::Options guarded;
                                    guarded.accessDenied = true;
                                    // This copy has the same path as the one the test starts
                                    // afterwards. The test follows only its own copy, which must
                                    // be ended; this one is there to keep the file in use.
                                    machine.fakeProcesses().Start("C:\\Temp\\evil.exe", guarded);
                                  },
                                  true, true, "1", "0", "已隔离副本，但原文件未能删除", nullptr},
                      // The quarantine folder is a file: no container can be written.
                      FileOutcome{"NotQuarantined",
                                  [](platform::fake::FakePlatform& machine) {
                                    ASSERT_TRUE(
                                        machine.fakeFiles().AddFile("C:\\Kestrix\\Quarantine", "not a folder").ok());
                                  },
                                  true, false, "0", "0", "隔离失败，文件已保留", "Virus seal infalid !"}),
    [](const ::testing::TestParamInfo<FileOutcome>& param) { return std::string(param.param.name); });

TEST_F(ConsoleTest, SwitchingOffDuringTheFullPassLeavesTheWatchStopped) {
  FrmTest& f = Started();
  f.Command4->Click();  // off
  // The click comes while the full pass of switching on yields.
  backend.GetLoop().DuringNextPump([&] { f.Command4_Click(); });
  // Switching on runs the full pass inside this click, and the pass pumps the loop, so the queued
  // click switches off before this call returns. The outer call must then not start the timer or
  // put back the "on" texts.
  f.Command4->Click();
  EXPECT_FALSE(f.ProtectionIsOn());
  EXPECT_FALSE(f.tmrProcRef.IsRunning());
  EXPECT_EQ(f.Command4->Caption(), "Start RTP");
  EXPECT_EQ(host.notice->Label1.Caption(), "警告 !!");

  // Off and on again during the pass: the later switch is in force, once.
  backend.GetLoop().DuringNextPump([&] {
    f.Command4_Click();
    f.Command4_Click();
  });
  // Three switches are nested here: on by this click, then off and on from within its pass. The
  // innermost one decides the final state, and the interrupted outer one must not disturb it when
  // it resumes.
  f.Command4->Click();
  EXPECT_TRUE(f.ProtectionIsOn());
  EXPECT_TRUE(f.tmrProcRef.IsRunning());
  EXPECT_EQ(host.notice->Label1.Caption(), "防御已激活！");
}

TEST_F(ConsoleTest, ExitChosenDuringACheckStopsThePass) {
  ListThreat(20, "Other.A");
  ListThreat(kEvil, "Trojan.Kx.Test");
  FrmTest& f = Started();
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  const uint32_t evil = platform.fakeProcesses().Start("C:\\Temp\\evil.exe");
  // Ends the program at the first yield of the check, while the new process is held and before any
  // match has been acted on.
  backend.GetLoop().DuringNextPump([&] { runtime.End(0); });
  f.tmrProcRef.Tick();
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(evil));
  // A check that is broken off must still let go of what it held, or the program would stay frozen
  // with nobody left to resume it.
  EXPECT_FALSE(platform.fakeProcesses().IsSuspended(evil));
  EXPECT_TRUE(platform.fakeFiles().Exists("C:\\Temp\\evil.exe"));
  EXPECT_EQ(f.lblFoundVir.Caption(), "0");
}

TEST_F(ConsoleTest, TheNoticeSlidesInRestsAndSlidesOut) {
  backend.SetScreenSize({1024, 768});
  Started();
  PesanQOR& notice = *host.notice;
  const int screen = 768 * kTwipsPerPixel;
  // The notice starts with its top on the lower screen edge, so nothing of it shows yet. Vertical
  // positions are in twips, while Left() below is in pixels, hence the division there.
  EXPECT_EQ(notice.TopTwips(), screen);
  EXPECT_EQ(notice.Left(), 1024 - kNoticeWidthTwips / kTwipsPerPixel);
  int ticks = 0;
  // The limit of 1000 ticks turns a slide that never stops into a failed check instead of a
  // hanging test.
  while (notice.Timer1.IsRunning() && ticks < 1000) {
    notice.Timer1.Tick();
    ++ticks;
  }
  // The line lies the notice's height plus 250 twips above the lower edge. The slide moves in
  // steps and stops only beyond it, so the test accepts a range of 100 to 200 twips past the line
  // rather than one exact position.
  const int restLine = screen - (kNoticeHeightTwips + 250);
  EXPECT_GE(restLine - notice.TopTwips(), 100);
  EXPECT_LE(restLine - notice.TopTwips(), 200);
  // Shown again while up: only its texts change.
  const int top = notice.TopTwips();
  // Switching off asks for a notice while one is already resting, which must not send it back to
  // the lower edge to slide in again.
  console->Command4->Click();
  EXPECT_EQ(notice.TopTwips(), top);
  EXPECT_EQ(notice.Label1.Caption(), "警告 !!");

  EXPECT_FALSE(notice.Timer2.IsRunning());
  // Timer3 measures the rest: its one tick starts the slide out on Timer2 and stops itself.
  notice.Timer3.Tick();
  EXPECT_TRUE(notice.Timer2.IsRunning());
  EXPECT_FALSE(notice.Timer3.IsRunning());
  // The last tick unloads the notice, so the loop asks host.notice each time and does not use the
  // reference taken earlier, which no longer refers to a live window after that.
  for (ticks = 0; host.notice.IsLoaded() && ticks < 1000; ++ticks) host.notice->Timer2.Tick();
  EXPECT_FALSE(host.notice.IsLoaded());
  // Adding 99 before dividing rounds the distance up to whole steps of 100 twips, and one more
  // tick unloads the window. For a distance of 250 that is 349 / 100 = 3 steps, so 4 ticks.
  EXPECT_EQ(ticks, (kNoticeCloseTopTwips - top + 99) / 100 + 1);
}

TEST_F(ConsoleTest, TheNoticesHideButtonStartsTheSlideOut) {
  Started();
  ASSERT_TRUE(driver.Click(host.notice->Abutton1));
  // The button goes straight to the slide out, without waiting for a tick of Timer3.
  EXPECT_TRUE(host.notice->Timer2.IsRunning());
}

TEST_F(ConsoleTest, ADatabaseDatedAfterTodayShowsTheClockBoxOnce) {
  ASSERT_TRUE(host.signatures.AppendSignature("A", "", "1234").ok());
  // The append dates the database today; then the clock goes back a day.
  platform.fakeSystem().SetNow(base::DateTime{2024, 1, 14, 9, 30, 0});
  FrmTest& f = Started();
  backend.ClearBoxes();
  // The first tick must stay silent; the date is reported on the second.
  f.tmTgu.Tick();
  EXPECT_TRUE(backend.Boxes().empty());
  f.tmTgu.Tick();
  ASSERT_EQ(backend.Boxes().size(), 1u);
  EXPECT_EQ(backend.Boxes()[0].text, "Error to Read Date in Your System !");
  EXPECT_EQ(backend.Boxes()[0].caption, "Kestrix");
  EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::Critical);
  // Makes seven ticks in all. By then the timer must have stopped itself, and the box must not
  // have come up again.
  for (int i = 0; i < 5; ++i) f.tmTgu.Tick();
  EXPECT_FALSE(f.tmTgu.IsRunning());
  EXPECT_EQ(backend.Boxes().size(), 1u);
}

TEST_F(ConsoleTest, ADatabaseOfTodayShowsNothing) {
  ASSERT_TRUE(host.signatures.AppendSignature("A", "", "1234").ok());
  FrmTest& f = Started();
  backend.ClearBoxes();
  // The same seven ticks as in the test before, now with the database and the clock on the same
  // day: equal dates are in order, and the timer still stops.
  for (int i = 0; i < 7; ++i) f.tmTgu.Tick();
  EXPECT_TRUE(backend.Boxes().empty());
  EXPECT_FALSE(f.tmTgu.IsRunning());
}

}  // namespace
}  // namespace protection::testing
