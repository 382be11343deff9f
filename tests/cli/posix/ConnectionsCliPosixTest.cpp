// kestrix-cli connections with real listing programs: a list whose output a child of
// the program keeps open is partial at the deadline and the child is ended with it;
// listening connections carry their owner.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <unistd.h>

#include "../CliFixture.h"

namespace {

class ConnectionsCliPosixTest : public cli::testing::CliFixture {
 protected:
  /// A shell script in the test's folder, ready to run.
  std::string Script(const std::string& body) {
    const std::string path = folder_ / "listing.sh";
    folder_.Write("listing.sh", "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  /// Ended, not merely signalled: the system is allowed a moment to finish it.
  bool Ended(uint32_t id) {
    for (int wait = 0; wait < 500; ++wait) {
      if (!platform_->processes().OpenProcess(id, platform::ProcessAccess::Query).ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string Header() const { return "protocol\tlocal\tremote\tstate\tpid\towner\n"; }
  const std::string pid_ = std::to_string(::getpid());
  const std::string self_ = std::filesystem::read_symlink("/proc/self/exe").string();
};

TEST_F(ConnectionsCliPosixTest, AListingLeftOpenByAChildIsPartialAndTheChildIsEnded) {
  const std::string childFile = folder_ / "child.pid";
  const std::string script = Script("printf '  TCP    10.0.0.5:1040    10.0.0.9:80    ESTABLISHED    " + pid_ +
                                    "\\r\\n'\n"
                                    "sleep 600 &\n"
                                    "echo $! > '" +
                                    childFile + "'\n");
  EXPECT_EQ(Run({"connections", "--listing", script}, {.listingTimeoutMsForTesting = 2000}), 2);
  EXPECT_EQ(console_.out, Header() + "TCP\t10.0.0.5:1040\t10.0.0.9:80\tESTABLISHED\t" + pid_ + "\t" + self_ + "\n");
  EXPECT_EQ(console_.err, "kestrix-cli connections: the listing command did not finish in time; the list is partial\n");

  std::ifstream said(childFile);
  uint32_t child = 0;
  ASSERT_TRUE(said >> child) << "the script never started its child";
  EXPECT_TRUE(Ended(child)) << "process " << child << " still runs";
}

TEST_F(ConnectionsCliPosixTest, AWholeListingExitsZeroAndListeningConnectionsNameTheirOwner) {
  // A child that closes its copy of the output is no reason to wait, but it does not
  // outlive the capture either.
  const std::string childFile = folder_ / "child.pid";
  const std::string script = Script("sh -c 'echo $$ > \"" + childFile +
                                    "\"; exec sleep 600' > /dev/null &\n"
                                    "while [ ! -s '" +
                                    childFile +
                                    "' ]; do sleep 0.01; done\n"
                                    "printf '  Proto  Local Address  Foreign Address  State  PID\\r\\n'\n"
                                    "printf '  TCP    0.0.0.0:8080    0.0.0.0:0    LISTENING    " +
                                    pid_ +
                                    "\\r\\n'\n"
                                    "printf '  TCP    10.0.0.5:1041    10.0.0.9:https    ESTABLISHED    " +
                                    pid_ + "\\r\\n'\n");
  EXPECT_EQ(Run({"connections", "--listing", script}, {.listingTimeoutMsForTesting = 20000}), 0) << console_.err;
  EXPECT_EQ(console_.out, Header() + "TCP\t0.0.0.0:8080\t0.0.0.0:0\tLISTENING\t" + pid_ + "\t" + self_ + "\n" +
                              "TCP\t10.0.0.5:1041\t10.0.0.9:80 (Http)\tESTABLISHED\t" + pid_ + "\t" + self_ + "\n");
  EXPECT_EQ(console_.err, "");
  std::ifstream said(childFile);
  uint32_t child = 0;
  ASSERT_TRUE(said >> child);
  EXPECT_TRUE(Ended(child)) << "process " << child << " still runs";
}

}  // namespace
