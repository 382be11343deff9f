// Events and other results as JSON Lines objects.
#include "events/engine/EventJson.h"

#include "events/engine/CarriedText.h"

namespace events {

void PutText(JsonObject& object, std::string_view key, std::string_view value) {
  CarriedText carried = CarryAsUtf8(value);
  object[std::string(key)] = std::move(carried.text);
  if (carried.escaped) object["escaped"].push_back(std::string(key));
}

JsonObject ToJson(const SecurityEvent& event) {
  JsonObject object;
  object["event"] = std::string(KindName(event.kind));
  object["event_id"] = EventId(event.kind);
  object["time"] = Rfc3339Utc(event.time);
  PutText(object, "path", event.path);
  PutText(object, "threat", event.threat);
  PutText(object, "signature", event.signature);
  if (!event.fingerprint.empty()) PutText(object, "fingerprint", event.fingerprint);
  object["action"] = event.action;
  object["outcome"] = event.outcome;
  if (!event.process.empty()) object["process"] = event.process;
  if (event.pid) object["pid"] = *event.pid;
  if (!event.item.empty()) PutText(object, "item", event.item);
  if (!event.reason.empty()) PutText(object, "reason", event.reason);
  return object;
}

std::string JsonLine(const JsonObject& object) {
  // Every text went through PutText or is ours, so strict never throws; "replace"
  // keeps a line whole should one slip through.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace events
