// The IP Helper network as a contract target: loopback sockets of this test program.
#include <vector>

#include "../NetworkTarget.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

namespace platform::contract {
namespace {

// Wine lists the machine's real sockets, but without owners, and its netstat prints none.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class Win32NetworkTarget final : public NetworkTarget {
 public:
  Win32NetworkTarget() : platform_(CreateNativePlatform()) {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Win32NetworkTarget() override {
    for (SOCKET s : sockets_) closesocket(s);
    if (started_) WSACleanup();
  }
  Platform& platform() override { return *platform_; }
  LoopbackPair OpenLoopbackPair() override {
    const SOCKET listener = Open(), client = Open();
    sockaddr_in address = Loopback(0);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0)
      return {};
    const uint16_t port = PortOf(listener);
    address = Loopback(port);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    sockets_.push_back(accept(listener, nullptr, nullptr));
    return {port, PortOf(client)};
  }
  uint32_t OwnerOfOurs() override { return UnderWine() ? 0 : GetCurrentProcessId(); }
  bool ListingShowsOurs() override { return !UnderWine(); }

 private:
  SOCKET Open() {
    sockets_.push_back(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    return sockets_.back();
  }
  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  static uint16_t PortOf(SOCKET s) {
    sockaddr_in address{};
    int size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
  }
  std::unique_ptr<Platform> platform_;
  std::vector<SOCKET> sockets_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<NetworkTarget> MakeNativeNetworkTarget() { return std::make_unique<Win32NetworkTarget>(); }

}  // namespace platform::contract
