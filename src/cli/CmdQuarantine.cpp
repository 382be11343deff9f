// kestrix-cli quarantine list | restore ITEM | delete ITEM | delete-all: the
// quarantine panel's operations, with the same log lines.
#include "cli/Commands.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/QuarantineTexts.h"

namespace cli {
namespace {

bool IsFailure(const quarantine::Notice& notice) {
  return notice.icon == quarantine::NoticeIcon::Error || notice.icon == quarantine::NoticeIcon::Exclamation ||
         notice.icon == quarantine::NoticeIcon::None;
}

// Prints the boxes an operation gave (failures on standard error); the exit code.
int Report(Context& context, const std::vector<quarantine::Notice>& notices) {
  int code = kExitOk;
  for (const quarantine::Notice& notice : notices) {
    if (IsFailure(notice)) {
      context.Err(notice.text);
      code = kExitError;
    } else {
      context.Out(notice.text);
    }
  }
  return code;
}

}  // namespace

int RunQuarantine(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("quarantine");
  quarantine::QuarantineStore store(context.platform);
  const std::string mode = args.empty() ? std::string() : args[0];

  if (mode == "list" && args.size() == 1) {
    for (const std::string& item : store.ListItems()) context.Out(item);
    return kExitOk;
  }
  if (mode == "delete-all" && args.size() == 1) return Report(context, store.DeleteAll().notices);
  if ((mode == "restore" || mode == "delete") && args.size() == 2) {
    const std::string& item = args[1];
    // Only the folder's own items: a name with a folder part would reach other files.
    if (!store.IsListedItem(item)) {
      context.Err(quarantine::kNoSelectionNotice.text);
      return kExitError;
    }
    if (mode == "delete") {
      const quarantine::DeleteOutcome outcome = store.DeleteItem(item);
      if (outcome.notices.empty()) context.Out(item + ": deleted");
      return Report(context, outcome.notices);
    }
    const quarantine::RestoreOutcome outcome = store.Restore(item);
    if (outcome.restored) {
      context.Out(item + ": restored as " +
                  platform::JoinPath(context.platform.files(), store.Folder(), outcome.restoredName));
    }
    std::vector<quarantine::Notice> rest;
    for (const quarantine::Notice& notice : outcome.notices) {
      // The "restored as" line above already says which name was taken.
      if (notice.icon != quarantine::NoticeIcon::Information) rest.push_back(notice);
    }
    return Report(context, rest);
  }
  return UsageError(context, command, mode.empty() ? "expected list, restore, delete or delete-all" : "bad arguments");
}

}  // namespace cli
