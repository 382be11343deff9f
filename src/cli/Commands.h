// The commands of kestrix-cli, each with its help text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"

namespace cli {

struct Command {
  std::string_view name;
  std::string_view usage;  ///< first line of the help, also the usage line of errors
  std::string_view help;   ///< the rest of the help
  int (*run)(Context& context, std::span<const std::string> args);
};

int RunFingerprint(Context& context, std::span<const std::string> args);
int RunContainer(Context& context, std::span<const std::string> args);
int RunSig(Context& context, std::span<const std::string> args);
int RunScan(Context& context, std::span<const std::string> args);
int RunQuarantine(Context& context, std::span<const std::string> args);
int RunTestFile(Context& context, std::span<const std::string> args);
int RunRepair(Context& context, std::span<const std::string> args);
int RunTweaks(Context& context, std::span<const std::string> args);
int RunWatch(Context& context, std::span<const std::string> args);
int RunConnections(Context& context, std::span<const std::string> args);
int RunRules(Context& context, std::span<const std::string> args);
int RunProcesses(Context& context, std::span<const std::string> args);
int RunFileInfo(Context& context, std::span<const std::string> args);
int RunKill(Context& context, std::span<const std::string> args);

/// The arguments with the first "--" taken out: what follows it is never an option.
std::vector<std::string> Operands(std::span<const std::string> args);

/// Reports a bad invocation: the usage line on standard error; returns kExitError.
int UsageError(Context& context, const Command& command, std::string_view problem);

const Command& CommandNamed(std::string_view name);

}  // namespace cli
