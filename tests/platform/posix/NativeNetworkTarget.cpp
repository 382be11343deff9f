// The /proc network as a contract target: loopback sockets of this test program.
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../NetworkTarget.h"

namespace platform::contract {
namespace {

class PosixNetworkTarget final : public NetworkTarget {
 public:
  PosixNetworkTarget() : platform_(CreateNativePlatform()) {}
  ~PosixNetworkTarget() override {
    for (int fd : sockets_) ::close(fd);
  }
  Platform& platform() override { return *platform_; }
  LoopbackPair OpenLoopbackPair() override {
    const int listener = Open(), client = Open();
    sockaddr_in address = Loopback(0);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0)
      return {};
    const uint16_t port = PortOf(listener);
    address = Loopback(port);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    sockets_.push_back(::accept(listener, nullptr, nullptr));
    return {port, PortOf(client)};
  }
  uint32_t OwnerOfOurs() override { return static_cast<uint32_t>(::getpid()); }
  bool ListingShowsOurs() override { return true; }

 private:
  int Open() {
    sockets_.push_back(::socket(AF_INET, SOCK_STREAM, 0));
    return sockets_.back();
  }
  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  static uint16_t PortOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
  }
  std::unique_ptr<Platform> platform_;
  std::vector<int> sockets_;
};

}  // namespace

std::unique_ptr<NetworkTarget> MakeNativeNetworkTarget() { return std::make_unique<PosixNetworkTarget>(); }

}  // namespace platform::contract
