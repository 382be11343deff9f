// How the alert window's data control asks the rule store whether a program is listed.
#pragma once

#include <functional>
#include <string_view>

#include "firewall/engine/RuleStore.h"
#include "platform/Files.h"

namespace firewall {

/// Looks `key` up in column fldPort of table PortTable3 of the rule database at
/// `databasePath`, opening the file afresh.
using PortRuleFinder =
    std::function<RuleLookup(platform::Files& files, std::string_view databasePath, std::string_view key)>;

}  // namespace firewall
