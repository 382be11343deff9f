// A console program run with its output captured, on the real system: the bytes as
// printed, the limit with the rest drained, the deadline, and refused paths.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "../support/TempFolder.h"
#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"

namespace platform {
namespace {

class CapturedRunTest : public ::testing::Test {
 protected:
  std::string Listing(const std::string& bytes) {
    folder.Write("listing.txt", bytes);
    return folder / "listing.txt";
  }
  base::Expected<CapturedOutput> Run(const std::string& arguments, size_t keep = 1 << 20, uint32_t timeoutMs = 30000) {
    // Built beside this test program, whose folder is the ApplicationFolder.
    const std::string printer =
        JoinPath(native->files(), native->system().ApplicationFolder(), KESTRIX_LISTING_PRINTER_NAME);
    return native->shell().RunCaptured(printer, arguments, keep, timeoutMs);
  }
  testing_support::TempFolder folder;
  std::unique_ptr<Platform> native = CreateNativePlatform();
};

TEST_F(CapturedRunTest, GivesTheBytesAsPrinted) {
  const std::string bytes =
      "\r\nActive Connections\r\n  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED    12\r\n\xBB\xEE";
  auto output = Run("\"" + Listing(bytes) + "\"");
  ASSERT_TRUE(output.ok()) << output.error().text;
  EXPECT_EQ(output->bytes, bytes);
  EXPECT_FALSE(output->cut);
  EXPECT_FALSE(output->timedOut);
}

TEST_F(CapturedRunTest, KeepsTheLimitAndDrainsTheRestSoTheProgramEnds) {
  // Far more than a pipe holds: a program left writing into a full pipe never ends.
  auto output = Run("\"" + Listing("head\n") + "\" --flood 1000000", 10240);
  ASSERT_TRUE(output.ok());
  EXPECT_EQ(output->bytes.size(), 10240u);
  EXPECT_EQ(output->bytes.substr(0, 6), "head\nx");
  EXPECT_TRUE(output->cut);
  EXPECT_FALSE(output->timedOut);
}

TEST_F(CapturedRunTest, EndsAProgramThatOutlivesTheDeadline) {
  const auto start = std::chrono::steady_clock::now();
  auto output = Run("\"" + Listing("partial line") + "\" --hang", 1 << 20, 1500);
  ASSERT_TRUE(output.ok());
  EXPECT_TRUE(output->timedOut);
  EXPECT_EQ(output->bytes, "partial line");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The listing program ends at once but leaves its output to a child that never
// closes it: the list is not whole until the deadline, and the child goes with it.
TEST_F(CapturedRunTest, AnOutputLeftToAChildHoldsUntilTheDeadlineAndTheChildIsEnded) {
  const std::string listing = "  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED    12\r\n";
  auto output = Run("\"" + Listing(listing) + "\" --leave-child", 1 << 20, 3000);
  ASSERT_TRUE(output.ok()) << output.error().text;
  EXPECT_TRUE(output->timedOut);
  ASSERT_EQ(output->bytes.rfind(listing, 0), 0u) << output->bytes;
  const std::string said = output->bytes.substr(listing.size());
  ASSERT_EQ(said.rfind("child ", 0), 0u) << output->bytes;
  const auto child = static_cast<uint32_t>(std::stoul(said.substr(6)));
  ASSERT_NE(child, 0u);
  // Ended, not merely signalled: allow the system a moment to finish it.
  bool ended = false;
  for (int wait = 0; wait < 500 && !ended; ++wait) {
    ended = !native->processes().OpenProcess(child, ProcessAccess::Query).ok();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(ended) << "process " << child << " still runs";
}

TEST_F(CapturedRunTest, RefusesRelativeAndMissingPrograms) {
  auto relative = native->shell().RunCaptured("print-listing", "", 100, 1000);
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(relative.error().number, base::errc::BadFileNameOrNumber);
  const std::string missing = folder / "missing-program";
  auto gone = native->shell().RunCaptured(missing, "", 100, 1000);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().number, base::errc::FileNotFound);
}

TEST(FakeCapturedRunTest, PrintsWhatWasScriptedWithinTheLimit) {
  fake::FakePlatform platform;
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Tools\\p.exe", "MZ").ok());
  platform.fakeShell().SetPrinted("C:\\Tools\\p.exe", "0123456789");
  auto output = platform.shell().RunCaptured("C:\\Tools\\p.exe", "-o", 4, 1000);
  ASSERT_TRUE(output.ok());
  EXPECT_EQ(output->bytes, "0123");
  EXPECT_TRUE(output->cut);
  EXPECT_EQ(platform.shell().RunCaptured("C:\\Tools\\none.exe", "", 4, 1000).error().number, base::errc::FileNotFound);
  ASSERT_EQ(platform.fakeShell().captures.size(), 1u);
  EXPECT_EQ(platform.fakeShell().captures[0].arguments, "-o");
}

}  // namespace
}  // namespace platform
