// The hash store's subcommands of kestrix-cli sig.
#pragma once

#include <span>
#include <string>

#include "cli/Cli.h"

namespace cli {

/// sig import FILE... [--name-prefix P]: exit 0 when every line was taken, 1 when some
/// were rejected, 2 when nothing could be written.
int ImportHashes(Context& context, std::span<const std::string> args);
/// sig export --format hsb|hdb|sha256sum [FILE]
int ExportHashes(Context& context, std::span<const std::string> args);
/// sig list --hashes
int ListHashes(Context& context);
/// sig remove --hash HASH: exit 0 when removed, 1 when nothing had that hash.
int RemoveHash(Context& context, std::span<const std::string> args);

}  // namespace cli
