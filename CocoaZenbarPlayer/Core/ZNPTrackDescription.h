#pragma once
// ZNPTrackDescription: reads the engine's description of an audio or subtitle track: "key:value" pairs
// joined by "|" ("title:English|language:eng|codec:aac"). A "|", ":" or "\" inside a value stands
// escaped with "\", so titles keep them.

#include <optional>
#include <string>
#include <string_view>

namespace ZNPTrackDescription {

// The value of the first pair with the key, unescaped; none when no pair has it. A pair without ":" is
// skipped, and a second unescaped ":" ends the value.
std::optional<std::string> value(std::string_view description, std::string_view key);

}  // namespace ZNPTrackDescription
