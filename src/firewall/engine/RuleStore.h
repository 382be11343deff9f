// The rule store: which programs' connections deserve an alert, read from Datnet.mdb.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/System.h"

namespace firewall {

inline constexpr std::string_view kRuleDatabaseName = "Datnet.mdb";
inline constexpr std::string_view kRuleTable = "PortTable3";
inline constexpr std::string_view kRuleColumn = "fldPort";

/// What a failed lookup shows: the description immediately followed by the number (no blank).
struct RuleStoreError {
  std::string description;
  long number = 0;
  std::string BoxText() const;
  friend bool operator==(const RuleStoreError&, const RuleStoreError&) = default;
};

struct RuleLookup {
  bool found = false;
  std::optional<RuleStoreError> error;
};

/// Every fldPort value of PortTable3 in row order (none for NULL), or the error that
/// kept them from being read (then `values` is empty).
struct PortRuleList {
  std::vector<std::optional<std::string>> values;
  std::optional<RuleStoreError> error;
};

/// The ApplicationFolder's rule database.
std::string DefaultRuleDatabasePath(platform::Files& files, platform::System& system);

/// trustApl's rule: re-opens the file on every call (shared, read-only, a link at its
/// name not followed), table "PortTable3", column fldPort, the key trimmed of leading
/// and trailing spaces, equality ignoring ASCII letter case; NULL matches nothing, the
/// empty key only an empty value. Every failure is an error and found stays false:
/// missing file 3024, not a Jet file or damaged 3343, no table 3078, no column 3265,
/// locked or no rights 3045, a failed read 3043, fldPort not text 3464.
RuleLookup FindPortRule(platform::Files& files, std::string_view databasePath, std::string_view key);

/// Every fldPort value, with the errors of FindPortRule.
PortRuleList ListPortRules(platform::Files& files, std::string_view databasePath);

}  // namespace firewall
