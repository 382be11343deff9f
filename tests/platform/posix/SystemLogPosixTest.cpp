// The Linux system log sink: one datagram per entry on the socket that is named, and
// silence when there is no log to take it.
#include "platform/posix/SystemLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/LogSocket.h"

namespace platform::posix {
namespace {

LogEntry Entry(std::string path) {
  LogEntry entry;
  entry.eventId = 1001;
  entry.severity = LogSeverity::Notice;
  entry.name = "quarantined";
  entry.text = "Threat quarantined";
  entry.time = "2026-05-01T09:30:00.250Z";
  entry.fields = {{"event", "quarantined"}, {"path", std::move(path)}};
  return entry;
}

TEST(SystemLogPosixTest, EachEntryIsOneDatagramFromKestrixWithItsPid) {
  testing_support::LogSocket log;
  ASSERT_TRUE(log.Bound());
  SystemLog sink;
  EXPECT_TRUE(sink.Write(Entry("/tmp/one")));
  EXPECT_TRUE(sink.Write(Entry("/tmp/two\nthree")));
  const std::vector<std::string> received = log.Received();
  ASSERT_EQ(received.size(), 2u);
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(received[0].substr(0, 31), "<85>1 2026-05-01T09:30:00.250Z ");
  EXPECT_NE(
      received[0].find(" kestrix " + pid + " quarantined [kestrix@32473 event=\"quarantined\" path=\"/tmp/one\"]"),
      std::string::npos)
      << received[0];
  // A line break in a name stays inside its one datagram.
  EXPECT_NE(received[1].find("path=\"/tmp/two\nthree\"]"), std::string::npos) << received[1];
}

// A name in place of the log that is no listening socket: the entry is lost, nothing
// is written into what is there, nothing waits, nothing is printed.
TEST(SystemLogPosixTest, NoLogAFileAFifoOrALogThatRefusesTakeNothing) {
  testing_support::LogSocket log;
  const std::string folder = log.Folder().Path();
  const std::string file = folder + "/file";
  std::ofstream(file) << "";
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A socket whose owner closed it: connecting is refused.
  const std::string closed = folder + "/closed";
  {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    closed.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  // A stream socket (a log of another kind) takes no datagram either.
  const std::string stream = folder + "/stream";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    stream.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
  }
  for (const std::string& path :
       {folder + "/missing", file, fifo, closed, stream, folder, "/" + std::string(200, 'x') + "/log"}) {
    log.Name(path);
    SystemLog sink;
    EXPECT_FALSE(sink.Write(Entry("/tmp/a"))) << path;
  }
  ::close(listening);
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_TRUE(log.Received().empty());
}

// A log daemon that restarts makes a new socket under the same name: the next entry
// reaches it.
TEST(SystemLogPosixTest, ALogThatRestartedIsConnectedAgain) {
  testing_support::LogSocket log;
  SystemLog sink;
  ASSERT_TRUE(sink.Write(Entry("/tmp/before")));
  EXPECT_EQ(log.Received().size(), 1u);
  log.Rebind();
  ASSERT_TRUE(log.Bound());
  EXPECT_TRUE(sink.Write(Entry("/tmp/after")));
  const std::vector<std::string> received = log.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].find("/tmp/after"), std::string::npos);
}

}  // namespace
}  // namespace platform::posix
