// The capture on this machine: loopback sockets of this test appear with its pid and
// its executable, through the real /proc table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Text.h"
#include "firewall/engine/ConnectionCapture.h"
#include "platform/Platform.h"

namespace firewall {
namespace {

// Owns one descriptor and closes it when it goes out of scope. Copying is deleted because two
// owners would close the same number twice.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {}
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    // A failed socket or accept leaves -1, which must not be closed.
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }
  // Asks the kernel, because the test binds to port 0 or lets connect choose. It is useful only
  // after bind or connect.
  uint16_t Port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
  }

 private:
  int fd_;
};

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The listener and the accepted socket share a local port, so the state is needed to tell them
// apart. The pointer leads into the table and must not be used after the table changes.
const ConnectionRecord* Find(const ConnectionTable& table, const std::string& localPort, const std::string& state) {
  for (size_t i = 0; i < table.Count(); ++i) {
    if (table[i].localAddress == "127.0.0.1" && table[i].localPort == localPort && table[i].state == state)
      return &table[i];
  }
  return nullptr;
}

TEST(ConnectionsLinuxTest, ListeningAndConnectedLoopbackSocketsAppearWithThisProgram) {
  Socket listener;
  // Port 0 lets the kernel pick a free port, so parallel runs don't collide.
  const sockaddr_in any = Loopback(0);
  ASSERT_EQ(::bind(listener.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(::listen(listener.fd(), 1), 0);
  Socket client;
  const sockaddr_in server = Loopback(listener.Port());
  // The kernel completes the handshake from the listen queue, so connect returns before accept is
  // called and one thread is enough.
  ASSERT_EQ(::connect(client.fd(), reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
  Socket accepted(::accept(listener.fd(), nullptr, nullptr));
  ASSERT_GE(accepted.fd(), 0);

  auto native = platform::CreateNativePlatform();
  // The whole table: the capture's 10,240 bytes may end before this test's rows on a
  // busy machine, so the listing is made and parsed here without that limit.
  auto rows = native->network().TcpTable();
  ASSERT_TRUE(rows.ok());
  ConnectionTable table;
  // The listing is rendered in code page 936 and has to be converted to UTF-8 before it is parsed.
  ParseConnectionLines(base::text::Cp936ToUtf8Lossy(platform::RenderConnectionListing(*rows)), table);
  // Needs the parsed rows, as it looks up the program behind each row's process id.
  ResolveConnectionOwners(table, native->processes());

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const uint32_t pid = static_cast<uint32_t>(::getpid());
  const ConnectionRecord* listening = Find(table, std::to_string(listener.Port()), "LISTENING");
  ASSERT_NE(listening, nullptr);
  EXPECT_EQ(listening->processId, pid);
  // A listening row leaves path empty and names the program in ownerPath only; the connected rows
  // below carry it in path.
  EXPECT_EQ(listening->path, "");
  EXPECT_EQ(listening->ownerPath, self);
  const ConnectionRecord* outgoing = Find(table, std::to_string(client.Port()), "ESTABLISHED");
  ASSERT_NE(outgoing, nullptr);
  EXPECT_EQ(outgoing->remoteHost, "127.0.0.1");
  EXPECT_EQ(outgoing->remotePort, std::to_string(listener.Port()));
  EXPECT_EQ(outgoing->processId, pid);
  EXPECT_EQ(outgoing->path, self);
  // The accepted end: the listener's port again, but in state ESTABLISHED.
  const ConnectionRecord* incoming = Find(table, std::to_string(listener.Port()), "ESTABLISHED");
  ASSERT_NE(incoming, nullptr);
  EXPECT_EQ(incoming->path, self);

  // The capture itself runs on the same listing.
  ConnectionTable captured;
  EXPECT_EQ(CaptureConnections(*native, captured, std::nullopt), CaptureStatus::Complete);
  // Only one row is asked for, because the size limit may cut off this test's own sockets.
  EXPECT_GE(captured.Count(), 1u);
}

}  // namespace
}  // namespace firewall
