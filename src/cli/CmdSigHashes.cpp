// kestrix-cli sig import | export | list --hashes | remove --hash: the hash store.
#include "cli/CmdSigHashes.h"

#include "cli/Commands.h"
#include "platform/Files.h"
#include "signatures/engine/HashExport.h"
#include "signatures/engine/HashImport.h"
#include "signatures/engine/HashStore.h"

namespace cli {
namespace {

// Carries the hash store's commands from parsed arguments to the signature engine and reports what
// came back. All of them work on the one store that StorePath places beside the signature
// database. Export and list read it into memory through LoadStore, which reports its own failure,
// so they only return. Import and remove instead hand the path to an engine call that works on the
// store itself, and they report its error here.
std::string StorePath(Context& context) {
  return signatures::HashStorePathBeside(context.platform.files(), context.databasePath);
}

// Loads the store for reading; a failure is told and gives false.
bool LoadStore(Context& context, signatures::HashStore& store) {
  const std::string path = StorePath(context);
  if (auto loaded = store.Load(context.platform.files(), path); !loaded) {
    context.Err(signatures::HashStoreFailureText(path, loaded.error()));
    return false;
  }
  return true;
}

// The count picks the word: 1 gives "1 entry", while 0 and 2 give "0 entries" and "2 entries".
std::string Plural(uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

int ImportHashes(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("sig");
  std::string prefix;
  std::vector<std::string> paths;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--name-prefix") {
      if (i + 1 >= args.size()) return UsageError(context, command, "--name-prefix needs a value");
      prefix = args[++i];
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return UsageError(context, command, "unknown option " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) return UsageError(context, command, "import needs at least one FILE");
  if (HasControlCharacter(prefix))
    return UsageError(context, command, "the name prefix may hold no control characters");

  // Every list is read before the store is touched: one that cannot be read leaves
  // the store as it was.
  // Each list is opened once, where a link at its name leads (the user named it), and
  // mapped rather than copied: a feed's full list runs to a hundred megabytes.
  platform::Files& files = context.platform.files();
  // Owns the mapped views. The lists built below only refer to their bytes, so this vector must
  // outlive the ImportHashLists call.
  std::vector<std::unique_ptr<platform::FileView>> contents;
  for (const std::string& path : paths) {
    auto file = platform::OpenFileAt(files, files.FinalTarget(path));
    // A failed open is passed on as a failed map, so the one check below reports both.
    auto content = file ? (*file)->Map() : base::Expected<std::unique_ptr<platform::FileView>>(file.error());
    if (!content) {
      context.Err(path + ": cannot be read (" + content.error().text + "); nothing was imported");
      return kExitError;
    }
    // A refusal ends the whole import, even when earlier lists were fine, because nothing has been
    // handed to the store yet.
    if (auto refused = signatures::ListRefusal((*content)->Bytes())) {
      context.Err(path + ": " + *refused + "; nothing was imported");
      return kExitError;
    }
    contents.push_back(std::move(*content));
  }
  std::vector<signatures::HashList> lists;
  // Built in the order of paths, because a rejected line names its list by index and that index is
  // used on paths below.
  for (size_t i = 0; i < paths.size(); ++i) lists.push_back({paths[i], contents[i]->Bytes()});

  const std::string store = StorePath(context);
  auto report = signatures::ImportHashLists(files, store, lists, prefix);
  if (!report) {
    context.Err(signatures::HashStoreFailureText(store, report.error()));
    context.Err("nothing was imported");
    return kExitError;
  }
  // Rejected lines do not undo the import: each is told as path:line with its problem, and the
  // counts follow.
  for (const signatures::RejectedLine& rejected : report->rejected) {
    context.Err(paths[rejected.list] + ":" + std::to_string(rejected.line) +
                ": rejected: " + std::string(signatures::LineProblemText(rejected.problem)));
  }
  context.Out("added: " + std::to_string(report->added));
  context.Out("already present: " + std::to_string(report->alreadyPresent));
  context.Out("duplicates in the input: " + std::to_string(report->duplicates));
  context.Out("rejected lines: " + std::to_string(report->rejected.size()));
  context.Out("store: " + store + " (" + Plural(report->entries, "entry", "entries") + ")");
  // Entries of any size added by this run take precedence; the second note is for a store that
  // holds such entries although this run added none. At most one of the two is printed.
  if (report->addedAnySize > 0) {
    context.Out("note: " + Plural(report->addedAnySize, "entry names", "entries name") +
                " any size (*): with such entries a scan reads and hashes every file, whatever its size");
  } else if (report->anySize) {
    context.Out("note: the store holds entries of any size (*): a scan reads and hashes every file");
  }
  return report->rejected.empty() ? kExitOk : kExitFound;
}

int ExportHashes(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("sig");
  std::optional<signatures::ExportFormat> format;
  std::vector<std::string> operands;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--format") {
      if (i + 1 >= args.size()) return UsageError(context, command, "--format needs hsb, hdb or sha256sum");
      // The index has moved on to the value here, so args[i] in the message below is the refused
      // format name and not the option.
      format = signatures::ExportFormatNamed(args[++i]);
      if (!format) return UsageError(context, command, "--format takes hsb, hdb or sha256sum, not " + args[i]);
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return UsageError(context, command, "unknown option " + arg);
    } else {
      operands.push_back(arg);
    }
  }
  if (!format) return UsageError(context, command, "export needs --format hsb|hdb|sha256sum");
  if (operands.size() > 1) return UsageError(context, command, "export writes one FILE at most");

  signatures::HashStore store;
  if (!LoadStore(context, store)) return kExitError;
  const signatures::ExportText exported = signatures::ExportHashes(store, *format);
  if (operands.empty()) {
    // Line by line, as every line of the tool goes out.
    std::string_view text = exported.text;
    // Each round prints the text before a line break and then drops it together with the break:
    // "a\nb\n" gives the lines a and b. The loop ends when no break is left.
    for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
      context.Out(text.substr(0, end));
    }
  } else {
    const std::string& path = operands.front();
    const auto* bytes = reinterpret_cast<const uint8_t*>(exported.text.data());
    // The file gets the export's bytes exactly as they were built, in one atomic write, where the
    // other branch sends them line by line.
    if (auto written = context.platform.files().WriteAllAtomic(path, {bytes, exported.text.size()}); !written) {
      context.Err(path + ": cannot be written (" + written.error().text + ")");
      return kExitError;
    }
  }
  // Told through Err, so that the note does not mix with exported lines sent through Out. Entries
  // left out do not change the exit code.
  if (exported.leftOut > 0) {
    context.Err("note: " + Plural(exported.leftOut, "entry was", "entries were") +
                " left out: of a kind this format does not hold");
  }
  return kExitOk;
}

int ListHashes(Context& context) {
  signatures::HashStore store;
  if (!LoadStore(context, store)) return kExitError;
  context.Out("hashes=" + std::to_string(store.EntryCount()) + " store=" + StorePath(context));
  for (platform::DigestKind kind :
       {platform::DigestKind::Sha256, platform::DigestKind::Sha1, platform::DigestKind::Md5}) {
    const signatures::HashCounts counts = store.Counts(kind);
    // The first number is the total and includes the second: 5 sized entries and 2 of any size
    // print "7 any-size=2".
    context.Out(std::string(platform::DigestName(kind)) + " " + std::to_string(counts.sized + counts.any) +
                " any-size=" + std::to_string(counts.any));
  }
  return kExitOk;
}

int RemoveHash(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("sig");
  const std::vector<std::string> operands = Operands(args);
  if (operands.size() != 2 || operands[0] != "--hash") return UsageError(context, command, "remove needs --hash HASH");
  // Parsed before the store is touched, so a mistyped hash ends as a usage error and not as "not
  // listed".
  const auto digest = platform::DigestFromHex(operands[1]);
  if (!digest) {
    return UsageError(context, command, "HASH must be 32, 40 or 64 hexadecimal digits, not " + operands[1]);
  }
  const std::string store = StorePath(context);
  auto removed = signatures::RemoveHash(context.platform.files(), store, *digest);
  if (!removed) {
    context.Err(signatures::HashStoreFailureText(store, removed.error()));
    return kExitError;
  }
  // Zero is a successful call that matched nothing, which is kept apart from a store failure by
  // its own exit code. The message shows the parsed digest, not the text as typed.
  if (*removed == 0) {
    context.Err("not listed: " + platform::ToHex(*digest));
    return kExitFound;
  }
  context.Out("removed: " + std::to_string(*removed));
  return kExitOk;
}

}  // namespace cli
