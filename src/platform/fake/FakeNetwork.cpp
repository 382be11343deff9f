// The TCP table in memory.
#include "platform/fake/FakeNetwork.h"

#include <algorithm>

namespace platform::fake {
namespace {

base::Error NoTable() { return base::Error::Runtime(base::errc::PathFileAccessError); }

bool SameConnection(const TcpRow& a, const TcpRow& b) {
  return a.localAddress == b.localAddress && a.localPort == b.localPort && a.remoteAddress == b.remoteAddress &&
         a.remotePort == b.remotePort;
}

}  // namespace

base::Expected<uint32_t> FakeNetwork::CountTcpRows() {
  if (fails_) return NoTable();
  return static_cast<uint32_t>(rows_.size());
}

base::Expected<std::vector<TcpRow>> FakeNetwork::TcpTable() {
  if (fails_) return NoTable();
  return rows_;
}

base::Expected<void> FakeNetwork::DeleteTcpRow(const TcpRow& row) {
  if (fails_) return NoTable();
  const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const TcpRow& r) { return SameConnection(r, row); });
  if (found == rows_.end()) return NoTable();
  deleted.push_back(*found);
  rows_.erase(found);
  return {};
}

base::Expected<CapturedOutput> FakeNetwork::ConnectionListing(size_t keepBytes, uint32_t) {
  if (fails_) return NoTable();
  return KeepListing(listing_ ? *listing_ : RenderConnectionListing(rows_), keepBytes);
}

}  // namespace platform::fake
