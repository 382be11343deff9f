// kestrix-cli quarantine list | restore ITEM | delete ITEM | delete-all: the
// quarantine panel's operations, with the same log lines and the panel's words.
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "quarantine/engine/QuarantineStore.h"

namespace cli {
namespace {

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
    case RestoreStatus::Failed: break;
  }
  context.Err("还原失败: " + outcome.failureText);
  return kExitError;
}

}  // namespace

int RunQuarantine(Context& context, std::span<const std::string> arguments) {
  const Command& command = CommandNamed("quarantine");
  const std::vector<std::string> args = Operands(arguments);
  quarantine::QuarantineStore store(context.platform);
  const std::string mode = args.empty() ? std::string() : args[0];

  if (mode == "list" && args.size() == 1) {
    auto items = store.ReadItems();
    if (!items) return ListFailure(context, store, items.error());
    for (const std::string& item : *items) context.Out(item);
    return kExitOk;
  }
  if (mode == "delete-all" && args.size() == 1) {
    const quarantine::DeleteAllOutcome outcome = store.DeleteAll();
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
    context.Err(kItemKeptText);
    return kExitError;
  }
  return UsageError(context, command, mode.empty() ? "expected list, restore, delete or delete-all" : "bad arguments");
}

}  // namespace cli
