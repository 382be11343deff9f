// The table of the machine's TCP connections that the capture fills and the
// firewall window shows: 2,001 positions and a count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace firewall {

/// One connection as the capture saw it; end points are the listing's texts.
struct ConnectionRecord {
  /// The owner's main executable; empty when not resolved, and always for listening records.
  std::string path;
  /// The owning process; never 0 for a stored record.
  uint32_t processId = 0;
  std::string localPort;
  /// A decimal port or a service name; "http" and "https" are stored as "80 (Http)".
  std::string remotePort;
  std::string localAddress;
  std::string remoteHost;
  /// The listing's word, such as "ESTABLISHED" or "LISTENING".
  std::string state;
  /// The owner's executable as resolved at capture, listening records included: what
  /// blocking the connection checks the process against before it ends anything.
  std::string ownerPath;
  friend bool operator==(const ConnectionRecord&, const ConnectionRecord&) = default;
};

/// Positions 0 to Count() − 1 hold the last capture, in the order of its lines; the
/// positions above are stale and never read. Only the capture writes it.
class ConnectionTable {
 public:
  static constexpr size_t kCapacity = 2001;

  size_t Count() const { return count_; }
  /// The record at `position`; the caller keeps it below Count().
  const ConnectionRecord& operator[](size_t position) const { return records_[position]; }
  ConnectionRecord& operator[](size_t position) { return records_[position]; }

  /// Rewrites `position` (0 to kCapacity − 1); false, and nothing written, beyond that.
  bool Write(size_t position, ConnectionRecord record);
  /// Sets the count, at most kCapacity.
  void SetCount(size_t count);

 private:
  std::vector<ConnectionRecord> records_;
  size_t count_ = 0;
};

}  // namespace firewall
