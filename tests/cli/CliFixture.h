// A test of kestrix-cli on this machine's platform: a temporary ApplicationFolder of
// its own and a console that keeps what each command writes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CaptureConsole.h"
#include "cli/Cli.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace cli::testing {

class CliFixture : public ::testing::Test {
 protected:
  /// Runs the CLI with `args` after "--app-dir" and the test's folder; the console
  /// holds only this run's output.
  int Run(std::vector<std::string> args, const cli::TestHooks& hooks = {}) {
    console_ = {};
    std::vector<std::string> all = {"--app-dir", folder_.Path()};
    all.insert(all.end(), args.begin(), args.end());
    return cli::RunCli(all, *platform_, console_, hooks);
  }
  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_;
  CaptureConsole console_;
};

}  // namespace cli::testing
