// kestrix-cli quarantine list [--long] | restore ITEM [--to-origin] | delete ITEM |
// delete-all: the quarantine panel's operations, with the same log lines and the
// panel's words, and the restore to the place an item came from.
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "quarantine/engine/OriginRecords.h"
#include "quarantine/engine/OriginRestore.h"
#include "quarantine/engine/QuarantineStore.h"

namespace cli {
namespace {

// Carries out the list, restore, delete and delete-all commands on the quarantine store.
// RunQuarantine sorts options from operands, rejects an option that does not fit the mode, and
// only then acts; restore and delete also require the name to be one the store lists. The helpers
// above it turn each engine outcome into messages and an exit code. A failed log write gives a
// warning and leaves that code alone.
constexpr std::string_view kNoSuchItemText = "文件没有找到或者没有选择文件.";
constexpr std::string_view kItemKeptText = "File can't be deleted!";
constexpr std::string_view kAllDeletedText = "所有对象已经清除.";

std::string SurvivorsText(size_t survivors) { return "有 " + std::to_string(survivors) + " 个文件无法删除。"; }

// The operation itself went through: a lost log line is a warning, not a failure.
void WarnIfNotLogged(Context& context, const std::optional<base::Error>& failure) {
  if (failure) context.Err("warning: the log could not be written (" + failure->text + ")");
}

// The quarantine folder exists but cannot be listed.
int ListFailure(Context& context, const quarantine::QuarantineStore& store, const base::Error& error) {
  context.Err(store.Folder() + ": cannot be read (" + error.text + ")");
  return kExitError;
}

// Gives exit code 0 only when the file was restored and the item has left the quarantine. If the
// file was restored but the item stayed, both the success line and the kept message are printed,
// and the code is an error.
int ReportRestore(Context& context, const std::string& item, const quarantine::QuarantineStore& store,
                  const quarantine::RestoreOutcome& outcome) {
  using quarantine::RestoreStatus;
  switch (outcome.status) {
    case RestoreStatus::Restored:
      // The line names the file, so a free name taken needs no word of its own.
      context.Out(item + ": restored as " +
                  platform::JoinPath(context.platform.files(), store.Folder(), outcome.restoredName));
      WarnIfNotLogged(context, outcome.logFailure);
      if (!outcome.itemKept) return kExitOk;
      context.Err(kItemKeptText);
      return kExitError;
    case RestoreStatus::NotAnItem: context.Err("无法还原: 这不是隔离文件。"); return kExitError;
    case RestoreStatus::ContainerMissing: context.Err("病毒标识错误 !"); return kExitError;
    // There is no default label, so a status added later without a case would also end at the
    // general failure message below.
    case RestoreStatus::Failed: break;
  }
  context.Err("还原失败: " + outcome.failureText);
  return kExitError;
}

// Follows the same rule as ReportRestore for the exit code, but prints restoredPath as it is,
// since the file goes back to its origin and not into the store's folder.
int ReportOriginRestore(Context& context, const std::string& item, const quarantine::OriginRestoreOutcome& outcome) {
  using quarantine::OriginRestoreStatus;
  switch (outcome.status) {
    case OriginRestoreStatus::Restored:
      context.Out(item + ": restored as " + outcome.restoredPath);
      WarnIfNotLogged(context, outcome.logFailure);
      // A leftover origin record is only a warning: the exit code still depends on itemKept alone.
      if (outcome.recordKept) context.Err("warning: " + item + ": its origin record could not be removed");
      if (!outcome.itemKept) return kExitOk;
      context.Err(kItemKeptText);
      return kExitError;
    case OriginRestoreStatus::NotAnItem: context.Err("无法还原: 这不是隔离文件。"); return kExitError;
    case OriginRestoreStatus::NoRecord:
      context.Err(item + ": where it came from was not recorded; restore it without --to-origin");
      return kExitError;
    case OriginRestoreStatus::RecordNotTrusted:
      // For this status failureText is shown as a detail of the record, not as the reason of a
      // failed write.
      context.Err(item + ": its origin record (" + outcome.failureText +
                  ") was written by another account and is not trusted; restore it without --to-origin");
      return kExitError;
    case OriginRestoreStatus::ContainerMissing: context.Err("病毒标识错误 !"); return kExitError;
    case OriginRestoreStatus::DestinationRefused:
      context.Err("还原失败: " + outcome.failureText + " (the item is kept)");
      return kExitError;
    case OriginRestoreStatus::FolderMoved:
      // The file has been written here although the command fails, so the user may have both a
      // restored file and the kept item. An empty restoredPath means that the place of the written
      // file is not known, and the message says so instead of printing an empty name.
      context.Err("还原失败: the folder of " + item + " was moved while it was restored; the file was written " +
                  (outcome.restoredPath.empty() ? std::string("where the folder is now, which the system cannot tell")
                                                : "as " + outcome.restoredPath) +
                  " (the item is kept)");
      return kExitError;
    case OriginRestoreStatus::Failed: break;
  }
  context.Err("还原失败: " + outcome.failureText);
  return kExitError;
}

// One line per item: the item, then the origin and date, tab separated.
int ListLong(Context& context, const std::vector<std::string>& items) {
  // Remembered rather than returned at once, so that one unreadable record does not hide the items
  // after it.
  bool unreadable = false;
  for (const std::string& item : items) {
    auto record = quarantine::ReadOriginRecord(context.platform, item);
    if (!record) {
      unreadable = true;
      context.Err(item + ": its origin record cannot be read (" + record.error().text + ")");
    }
    // Two layers are tested: the read succeeded, and the item has a record. If either is missing,
    // a default record stands in and the item still gets its row. An item without a record is no
    // error; only a failed read changes the exit code.
    const quarantine::OriginRecord known = record && *record ? **record : quarantine::OriginRecord{};
    context.OutCells({item, known.originalPath, known.quarantinedAt});
  }
  return unreadable ? kExitError : kExitOk;
}

}  // namespace

int RunQuarantine(Context& context, std::span<const std::string> arguments) {
  const Command& command = CommandNamed("quarantine");
  std::vector<std::string> args;
  bool longList = false;
  bool toOrigin = false;
  // Cleared by the first "--"; everything after it is an operand, so "delete -- -a" names the item
  // "-a". Before it, options may stand anywhere among the operands, and a lone "-" counts as an
  // operand.
  bool options = true;
  for (const std::string& arg : arguments) {
    if (options && arg == "--")
      options = false;
    else if (options && arg == "--long")
      longList = true;
    else if (options && arg == "--to-origin")
      toOrigin = true;
    else if (options && arg.size() > 1 && arg[0] == '-')
      return UsageError(context, command, "unknown option " + arg);
    else
      args.push_back(arg);
  }
  quarantine::QuarantineStore store(context.platform);
  const std::string mode = args.empty() ? std::string() : args[0];
  // Refused before any operation runs, so "delete --to-origin X" deletes nothing instead of
  // dropping the option silently.
  if ((longList && mode != "list") || (toOrigin && mode != "restore"))
    return UsageError(context, command, "option not valid for " + (mode.empty() ? std::string("no mode") : mode));

  // The operand count is part of each match: "list extra" matches no branch and ends at the usage
  // error on the last line.
  if (mode == "list" && args.size() == 1) {
    auto items = store.ReadItems();
    if (!items) return ListFailure(context, store, items.error());
    if (longList) return ListLong(context, *items);
    for (const std::string& item : *items) context.Out(item);
    return kExitOk;
  }
  if (mode == "delete-all" && args.size() == 1) {
    const quarantine::DeleteAllOutcome outcome = store.DeleteAll();
    // Looked at before the survivors, so that a folder that could not be listed is not reported as
    // cleared.
    if (outcome.listFailure) return ListFailure(context, store, *outcome.listFailure);
    if (outcome.survivors == 0) {
      context.Out(kAllDeletedText);
      return kExitOk;
    }
    context.Err(SurvivorsText(outcome.survivors));
    return kExitError;
  }
  if ((mode == "restore" || mode == "delete") && args.size() == 2) {
    const std::string& item = args[1];
    // Only the folder's own items: a name with a folder part would reach other files.
    if (!store.IsListedItem(item)) {
      context.Err(kNoSuchItemText);
      return kExitError;
    }
    // Must come before the plain restore, whose test is also true when --to-origin is given. The
    // option check above has already ruled out toOrigin with delete.
    if (mode == "restore" && toOrigin)
      return ReportOriginRestore(context, item, quarantine::RestoreToOrigin(context.platform, item));
    if (mode == "restore") return ReportRestore(context, item, store, store.Restore(item));
    const quarantine::DeleteOutcome deleted = store.DeleteItem(item);
    switch (deleted.status) {
      case quarantine::DeleteStatus::Deleted:
        context.Out(item + ": deleted");
        WarnIfNotLogged(context, deleted.logFailure);
        return kExitOk;
      case quarantine::DeleteStatus::NotAnItem: context.Err(kNoSuchItemText); return kExitError;
      case quarantine::DeleteStatus::Kept: break;
    }
    // Reached only when the item was kept; the other two outcomes return inside the switch.
    context.Err(kItemKeptText);
    return kExitError;
  }
  // Takes unknown modes as well as known modes with the wrong number of operands; only an empty
  // command line gets the list of modes.
  return UsageError(context, command, mode.empty() ? "expected list, restore, delete or delete-all" : "bad arguments");
}

}  // namespace cli
