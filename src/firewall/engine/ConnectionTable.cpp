// The shared table of TCP connections.
#include "firewall/engine/ConnectionTable.h"

#include <algorithm>

namespace firewall {

bool ConnectionTable::Write(size_t position, ConnectionRecord record) {
  if (position >= kCapacity) return false;
  // Storage grows only to the highest position written and is never shrunk here.
  if (records_.size() <= position) records_.resize(position + 1);
  records_[position] = std::move(record);
  return true;
}

// Bounding by the stored records as well keeps operator[] valid below Count().
void ConnectionTable::SetCount(size_t count) { count_ = std::min({count, kCapacity, records_.size()}); }

}  // namespace firewall
