// The waiting program of the process contract tests: a copy of this test program
// started with KESTRIX_PROCESS_HELPER=wait runs only this test, which waits to be ended.
#include <cstdlib>

#include <gtest/gtest.h>

#include <windows.h>

TEST(ProcessHelper, WaitsUntilEnded) {
  const char* mode = std::getenv("KESTRIX_PROCESS_HELPER");
  if (mode == nullptr || std::string(mode) != "wait") GTEST_SKIP() << "only as a started helper";
  // Ended from outside long before this runs out.
  Sleep(120000);
}
