// The locale's date and time forms and the shell's display title of a file, on the
// fake and the native platform.
#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "platform/fake/FakePlatform.h"

namespace platform {
namespace {

TEST(FakeLocaleTest, ZhCnFormsByDefaultAndIsoOnRequest) {
  fake::FakeSystem system;
  const base::DateTime when{2026, 12, 4, 5, 6, 7};
  EXPECT_EQ(system.ShortDateText(when), "2026/12/4");
  EXPECT_EQ(system.TimeText(when), "5:06:07");
  EXPECT_EQ(system.AbbreviatedDayName(0), "周日");
  EXPECT_EQ(system.AbbreviatedDayName(6), "周六");
  EXPECT_EQ(system.AbbreviatedDayName(7), "");
  system.SetLocale(fake::FakeLocale::Iso);
  EXPECT_EQ(system.ShortDateText(when), "2026-12-04");
  EXPECT_EQ(system.TimeText(when), "05:06:07");
  EXPECT_EQ(system.AbbreviatedDayName(1), "Mon");
}

TEST(FakeTitleTest, HidingExtensionsDropsOnlyTheLastOne) {
  fake::FakeFiles files;
  EXPECT_EQ(files.DisplayTitle("C:\\dir\\tool.exe"), "tool.exe");
  EXPECT_EQ(files.DisplayTitle("C:/dir/a.b.c"), "a.b.c");
  files.SetHideExtensions(true);
  EXPECT_EQ(files.DisplayTitle("C:\\dir\\tool.exe"), "tool");
  EXPECT_EQ(files.DisplayTitle("C:\\dir\\a.b.c"), "a.b");
  EXPECT_EQ(files.DisplayTitle("C:\\dir\\.profile"), ".profile");
  EXPECT_EQ(files.DisplayTitle("C:\\dir\\README"), "README");
}

TEST(NativeLocaleTest, EveryFormIsFilledIn) {
  auto native = CreateNativePlatform();
  System& system = native->system();
  const base::DateTime when{2026, 12, 14, 15, 4, 5};
  const std::string date = system.ShortDateText(when);
  const std::string time = system.TimeText(when);
  // Whatever the locale, the year and the minutes appear in their forms.
  EXPECT_NE(date.find("26"), std::string::npos) << date;
  EXPECT_NE(time.find("04"), std::string::npos) << time;
  for (int day = 0; day < 7; ++day) EXPECT_FALSE(system.AbbreviatedDayName(day).empty()) << day;
  EXPECT_EQ(system.AbbreviatedDayName(-1), "");
  EXPECT_FALSE(system.DateSeparator().empty());
#ifndef _WIN32
  EXPECT_EQ(date, "2026-12-14");
  EXPECT_EQ(time, "15:04:05");
  EXPECT_EQ(system.AbbreviatedDayName(1), "Mon");
  EXPECT_EQ(system.DateSeparator(), "/");
#endif
}

TEST(NativeTitleTest, TheTitleIsTheLastPartOfThePath) {
  auto target = contract::MakeNativeTarget();
  Files& files = target->platform().files();
  const std::string path = JoinPath(files, target->Root(), "tool.exe");
  ASSERT_TRUE(files.WriteAllAtomic(path, contract::Bytes("x")).ok());
  const std::string title = files.DisplayTitle(path);
  // Windows may hide the known extension, as the user's setting says.
  EXPECT_TRUE(title == "tool.exe" || title == "tool") << title;
  const std::string chinese = JoinPath(files, target->Root(), "病毒样本.txt");
  ASSERT_TRUE(files.WriteAllAtomic(chinese, contract::Bytes("x")).ok());
  EXPECT_EQ(files.DisplayTitle(chinese).rfind("病毒样本", 0), 0u) << files.DisplayTitle(chinese);
#ifndef _WIN32
  EXPECT_EQ(files.DisplayTitle("/a\\b/c\\d"), "c\\d");
#endif
}

}  // namespace
}  // namespace platform
