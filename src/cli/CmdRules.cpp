// kestrix-cli rules list | rules has KEY... [--rules FILE]
#include "cli/Commands.h"
#include "firewall/engine/RuleStore.h"
#include "platform/FullPath.h"

namespace cli {
namespace {

// Turns answers about the port rule database into output lines and exit codes. RunRules sorts the
// arguments into options and operands, settles which database is meant, and passes its path to
// List or Has. Both ask the engine through the platform's file interface and give kExitError when
// it reports an error.
int List(Context& context, const std::string& path) {
  const firewall::PortRuleList list = firewall::ListPortRules(context.platform.files(), path);
  if (list.error) {
    context.Err(list.error->BoxText());
    return kExitError;
  }
  // An entry without a value still gets its line, an empty one.
  for (const auto& value : list.values) context.Out(value.value_or(std::string()));
  return kExitOk;
}

int Has(Context& context, const std::string& path, std::span<const std::string> keys) {
  // Stays true only if every key is found. A missing key does not end the loop, so the keys after
  // it still get their rows.
  bool all = true;
  for (const std::string& key : keys) {
    const firewall::RuleLookup lookup = firewall::FindPortRule(context.platform.files(), path, key);
    if (lookup.error) {
      context.Err(lookup.error->BoxText());
      return kExitError;
    }
    context.OutCells({key, lookup.found ? "yes" : "no"});
    all = all && lookup.found;
  }
  return all ? kExitOk : kExitFound;
}

}  // namespace

int RunRules(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("rules");
  std::string path;
  std::vector<std::string> rest;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!operandsOnly && args[i] == "--") {
      operandsOnly = true;
    } else if (!operandsOnly && args[i] == "--rules") {
      if (i + 1 >= args.size()) return UsageError(context, command, "--rules needs a FILE");
      path = platform::FullPath(args[++i]);
    } else if (!operandsOnly && args[i].size() > 1 && args[i][0] == '-' && args[i] != "-") {
      return UsageError(context, command, "unknown option " + args[i]);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (path.empty()) path = firewall::DefaultRuleDatabasePath(context.platform.files(), context.platform.system());
  if (rest.size() == 1 && rest[0] == "list") return List(context, path);
  // For "has A B", rest holds three words and subspan(1) passes A and B; "has" alone falls through
  // to the usage error.
  if (rest.size() >= 2 && rest[0] == "has") return Has(context, path, std::span<const std::string>(rest).subspan(1));
  return UsageError(context, command, rest.empty() ? "expected list or has" : "bad arguments");
}

}  // namespace cli
