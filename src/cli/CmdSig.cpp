// kestrix-cli sig list | sig add THREATNAME FINGERPRINT [AUXTEXT], and the hash store's subcommands.
#include <algorithm>
#include <cstdio>

#include "base/OleDate.h"
#include "cli/CmdSigHashes.h"
#include "cli/Commands.h"
#include "signatures/engine/ModSignature.h"

namespace cli {
namespace {

std::string IsoDate(double serial) {
  const base::DateTime date = base::FromOleDate(serial);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

// Fingerprints are written without leading zeros, so any other form could never match.
bool IsFingerprint(std::string_view text) {
  if (text.empty() || text.size() > 8 || (text.size() > 1 && text[0] == '0')) return false;
  for (char ch : text) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'))) return false;
  }
  return true;
}

int List(Context& context, signatures::ModSignature& store) {
  if (auto loaded = store.LoadSignatures(); !loaded) {
    context.Err(signatures::LoadFailureText(loaded.error()));
    return kExitError;
  }
  const signatures::SignatureHeader& header = store.Header();
  if (context.json) {
    // The records, then the database's count and date, as scan ends with its counts.
    for (const signatures::SignatureRecord& r : store.Records()) {
      events::JsonObject object;
      events::PutText(object, "threat", r.ThreatName);
      object["signature"] = "fingerprint";
      events::PutText(object, "fingerprint", r.Fingerprint);
      events::PutText(object, "aux1", r.AuxText1);
      events::PutText(object, "aux2", r.AuxText2);
      events::PutText(object, "aux3", r.AuxText3);
      context.OutJson(object);
    }
    events::JsonObject summary;
    summary["summary"] = "sig";
    summary["count"] = header.RecordCount;
    summary["date"] = IsoDate(header.ReleaseDate);
    context.OutJson(summary);
    return kExitOk;
  }
  context.Out("count=" + std::to_string(header.RecordCount) + " date=" + IsoDate(header.ReleaseDate));
  for (const signatures::SignatureRecord& r : store.Records()) {
    // A database made elsewhere may hold tabs and line breaks in its texts.
    context.OutCells({r.ThreatName, r.AuxText1, r.Fingerprint, r.AuxText2, r.AuxText3});
  }
  return kExitOk;
}

// A tab or line break would split the record's line in `sig list`.
bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
  });
}

int Add(Context& context, signatures::ModSignature& store, std::span<const std::string> args) {
  const Command& command = CommandNamed("sig");
  if (args.size() < 2 || args.size() > 3)
    return UsageError(context, command, "add needs THREATNAME FINGERPRINT [AUXTEXT]");
  if (args[0].empty()) return UsageError(context, command, "THREATNAME is empty");
  if (!IsFingerprint(args[1])) return UsageError(context, command, "bad FINGERPRINT " + args[1]);
  const std::string aux = args.size() == 3 ? args[2] : std::string();
  if (HasControlCharacter(args[0]) || HasControlCharacter(aux)) {
    return UsageError(context, command, "THREATNAME and AUXTEXT may hold no control characters");
  }
  // The append reads the file again under its lock and refuses one that does not
  // load whole, so that a damaged file is never overwritten with what little was read.
  if (auto added = store.AppendSignature(args[0], aux, args[1]); !added) {
    context.Err(signatures::AppendFailureText(added.error()));
    if (added.error().number == base::errc::InputPastEndOfFile) {
      context.Err(store.DatabasePath() + ": the file ends inside its records; it was left as it is");
    }
    return kExitError;
  }
  return kExitOk;
}

}  // namespace

int RunSig(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("sig");
  signatures::ModSignature store(context.platform.files(), context.platform.system(), context.databasePath);
  if (!args.empty() && args[0] == "import") return ImportHashes(context, args.subspan(1));
  if (!args.empty() && args[0] == "export") return ExportHashes(context, args.subspan(1));
  if (!args.empty() && args[0] == "remove") return RemoveHash(context, args.subspan(1));
  const std::vector<std::string> operands = Operands(args);
  const std::span<const std::string> rest(operands);
  if (rest.size() == 2 && rest[0] == "list" && rest[1] == "--hashes") return ListHashes(context);
  if (!rest.empty() && rest[0] == "list" && rest.size() == 1) return List(context, store);
  if (!rest.empty() && rest[0] == "add" && !context.json) return Add(context, store, rest.subspan(1));
  return UsageError(context, command, args.empty() ? "expected list, add, import, export or remove" : "bad arguments");
}

}  // namespace cli
