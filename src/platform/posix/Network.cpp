// The TCP table from /proc/net/tcp and tcp6, with owners from the processes' socket links.
#include "platform/posix/Network.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <dirent.h>
#include <unistd.h>

namespace platform::posix {
namespace {

constexpr const char* kTables[] = {"/proc/net/tcp", "/proc/net/tcp6"};

// The kernel's state numbers (include/net/tcp_states.h) in Windows' numbering.
TcpState StateOf(unsigned kernel) {
  switch (kernel) {
    case 1: return TcpState::Established;
    case 2: return TcpState::SynSent;
    case 3: return TcpState::SynReceived;
    case 4: return TcpState::FinWait1;
    case 5: return TcpState::FinWait2;
    case 6: return TcpState::TimeWait;
    case 8: return TcpState::CloseWait;
    case 9: return TcpState::LastAck;
    case 10: return TcpState::Listen;
    case 11: return TcpState::Closing;
    default: return TcpState::Closed;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "0100007F:1538": the address as the kernel's 32-bit words in host (little-endian)
// order, then the port in hexadecimal.
bool ParseEndPoint(const std::string& text, IpAddress& address, uint16_t& port) {
  const size_t colon = text.find(':');
  if (colon != 8 && colon != 32) return false;
  address = IpAddress{colon == 32, {}};
  for (size_t word = 0; word < colon / 8; ++word) {
    for (size_t byte = 0; byte < 4; ++byte) {
      const size_t at = word * 8 + (3 - byte) * 2;
      const int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
      if (high < 0 || low < 0) return false;
      address.bytes[word * 4 + byte] = static_cast<uint8_t>(high << 4 | low);
    }
  }
  const std::string portText = text.substr(colon + 1);
  char* end = nullptr;
  const unsigned long value = std::strtoul(portText.c_str(), &end, 16);
  if (portText.empty() || *end != '\0' || value > 0xFFFF) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

struct KernelRow {
  TcpRow row;
  unsigned long inode = 0;
};

bool ReadTable(const char* path, std::vector<KernelRow>& rows) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  std::getline(in, line);  // the headings
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
      continue;
    KernelRow k;
    if (!ParseEndPoint(local, k.row.localAddress, k.row.localPort) ||
        !ParseEndPoint(remote, k.row.remoteAddress, k.row.remotePort))
      continue;
    k.row.state = StateOf(static_cast<unsigned>(std::strtoul(state.c_str(), nullptr, 16)));
    k.inode = inode;
    rows.push_back(k);
  }
  return true;
}

// socket inode -> the lowest pid holding it, from the "socket:[N]" links of every
// process this program may look into.
std::unordered_map<unsigned long, uint32_t> SocketOwners() {
  std::unordered_map<unsigned long, uint32_t> owners;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return owners;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
    if (*end != '\0' || pid == 0 || pid > 0xFFFFFFFFul) continue;
    const std::string fdFolder = std::string("/proc/") + entry->d_name + "/fd";
    DIR* fds = ::opendir(fdFolder.c_str());
    if (fds == nullptr) continue;
    while (const dirent* fd = ::readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      char target[64];
      const std::string link = fdFolder + "/" + fd->d_name;
      const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      unsigned long inode = 0;
      if (std::sscanf(target, "socket:[%lu]", &inode) != 1) continue;
      auto [it, added] = owners.emplace(inode, static_cast<uint32_t>(pid));
      if (!added && it->second > pid) it->second = static_cast<uint32_t>(pid);
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return owners;
}

}  // namespace

base::Expected<uint32_t> Network::CountTcpRows() {
  std::vector<KernelRow> rows;
  bool any = false;
  for (const char* path : kTables) any = ReadTable(path, rows) || any;
  if (!any) return base::Error::Runtime(base::errc::PathFileAccessError);
  return static_cast<uint32_t>(rows.size());
}

base::Expected<std::vector<TcpRow>> Network::TcpTable() {
  std::vector<KernelRow> rows;
  bool any = false;
  for (const char* path : kTables) any = ReadTable(path, rows) || any;
  if (!any) return base::Error::Runtime(base::errc::PathFileAccessError);
  const auto owners = SocketOwners();
  std::vector<TcpRow> table;
  table.reserve(rows.size());
  for (KernelRow& k : rows) {
    // Inode 0: a connection no socket holds any more (TIME_WAIT).
    if (k.inode != 0) {
      if (auto owner = owners.find(k.inode); owner != owners.end()) k.row.ownerId = owner->second;
    }
    table.push_back(k.row);
  }
  return table;
}

base::Expected<void> Network::DeleteTcpRow(const TcpRow&) {
  return base::Error::Runtime(base::errc::PathFileAccessError);
}

base::Expected<CapturedOutput> Network::ConnectionListing(size_t keepBytes, uint32_t) {
  auto rows = TcpTable();
  if (!rows) return rows.error();
  return KeepListing(RenderConnectionListing(*rows), keepBytes);
}

}  // namespace platform::posix
