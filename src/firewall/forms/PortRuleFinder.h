// How the alert window's data control asks the rule store whether a program is listed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace firewall {

/// A failure of the rule store: the box shows the description immediately followed by
/// the number.
struct RuleStoreError {
  std::string description;
  long number = 0;
  std::string BoxText() const { return description + std::to_string(number); }
};

struct RuleLookup {
  bool found = false;
  std::optional<RuleStoreError> error;
};

/// Looks `key` up in column fldPort of table PortTable3 of the rule database at
/// `databasePath`, opening the file afresh.
using PortRuleFinder =
    std::function<RuleLookup(platform::Files& files, std::string_view databasePath, std::string_view key)>;

}  // namespace firewall
