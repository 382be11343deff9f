// Events and other results as JSON Lines objects: one object per line, UTF-8.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "events/engine/SecurityEvent.h"

namespace events {

/// Objects keep their members in the order they were set, so lines read the same
/// every time.
using JsonObject = nlohmann::ordered_json;

/// Sets `key` to `value` carried as UTF-8 (CarriedText); an escaped value adds `key` to
/// the object's "escaped" array, so that a reader knows to unescape it.
void PutText(JsonObject& object, std::string_view key, std::string_view value);

/// The event's object: "event", "event_id", "time", "path", "threat", "signature",
/// "action" and "outcome" always; "fingerprint", "process", "item" and "reason" when
/// not empty; "pid" (a number) when a process was involved; "escaped" as PutText adds it.
JsonObject ToJson(const SecurityEvent& event);

/// The object on one line, without the line break; every text in it is valid UTF-8
/// (put there by PutText), and control characters are written as JSON escapes.
std::string JsonLine(const JsonObject& object);

}  // namespace events
