// Running the listing command and turning its lines into the ConnectionTable.
#include "firewall/engine/ConnectionCapture.h"

#include <unordered_map>
#include <vector>

#include "base/Text.h"
#include "protection/engine/ThreadControl.h"

namespace firewall {

// Runs the given command through the shell, or asks the network layer for its own listing when
// there is none. Both are held to the same byte limit and timeout, and the output is treated alike
// from there on.
CommandText RunConsoleCommand(platform::Platform& platform, const std::optional<ListingCommand>& command,
                              uint32_t timeoutMs) {
  auto output = command ? platform.shell().RunCaptured(command->program, command->arguments, kCaptureBytes, timeoutMs)
                        : platform.network().ConnectionListing(kCaptureBytes, timeoutMs);
  CommandText result;
  if (!output) {
    result.status = CaptureStatus::NotStarted;
    return result;
  }
  std::string bytes = std::move(output->bytes);
  result.cut = output->cut;
  // Output that was cut by size alone does not change the status; callers see that case in `cut`.
  if (output->timedOut) result.status = CaptureStatus::TimedOut;
  if (output->cut || output->timedOut) {
    // The last line may have been cut anywhere, in a pid or inside a character.
    const size_t end = bytes.rfind('\n');
    // Keeps whole lines only: "a\nb 12" becomes "a\n", and output without a line break becomes
    // empty. Done before the conversion, so that half a two-byte character is not decoded.
    bytes.resize(end == std::string::npos ? 0 : end + 1);
  }
  result.text = base::text::Cp936ToUtf8Lossy(bytes);
  return result;
}

void ResolveConnectionOwners(ConnectionTable& table, platform::Processes& processes,
                             const std::function<void()>& yield) {
  protection::ThreadControl control(processes);
  std::unordered_map<uint32_t, std::string> images;
  for (protection::ProcessImage& image : control.ListProcessImagePaths(yield))
    images.emplace(image.id, std::move(image.path));
  for (size_t i = 0; i < table.Count(); ++i) {
    ConnectionRecord& record = table[i];
    const auto found = images.find(record.processId);
    if (found == images.end()) continue;
    record.ownerPath = found->second;
    // A listening record gets its owner but leaves `path` as it was; a record whose process was
    // not found keeps both fields unchanged.
    if (record.state != "LISTENING") record.path = found->second;
  }
}

CaptureStatus CaptureConnections(platform::Platform& platform, ConnectionTable& table,
                                 const std::optional<ListingCommand>& command, const std::function<void()>& yield,
                                 uint32_t timeoutMs) {
  const CommandText captured = RunConsoleCommand(platform, command, timeoutMs);
  // Parsing goes on whatever the status, so a timed-out listing still yields the lines that
  // arrived. The caller must check the returned status to know that the table may be partial.
  ParseConnectionLines(captured.text, table, yield);
  ResolveConnectionOwners(table, platform.processes(), yield);
  return captured.status;
}

}  // namespace firewall
