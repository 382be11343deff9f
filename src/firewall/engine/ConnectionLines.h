// Parsing the connection lines of a listing in the text form of "netstat -o".
#pragma once

#include <functional>
#include <string_view>

#include "firewall/engine/ConnectionTable.h"

namespace firewall {

/// Rewrites the table from a listing's text, one record per connection line in line
/// order, and sets its count (at most ConnectionTable::kCapacity). Runs of blanks
/// count as one; a line needs a process id of digits only, not 0, as its sixth field
/// (so titles, headings and empty lines are dropped). `yield` runs after each line.
void ParseConnectionLines(std::string_view text, ConnectionTable& table, const std::function<void()>& yield = {});

}  // namespace firewall
