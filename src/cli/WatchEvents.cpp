// How `kestrix-cli watch` gives out what it did about a threat.
#include "cli/WatchEvents.h"

#include "events/engine/EventJson.h"

namespace cli {

void PublishOutcome(const Context& context, const events::SecurityEvent& event, const std::string& line) {
  context.Report(event);
  if (context.json) {
    context.OutJson(events::ToJson(event));
  } else {
    context.Out(line);
  }
}

}  // namespace cli
