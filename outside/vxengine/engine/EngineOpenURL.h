#pragma once
// vxengine::EngineOpenURL: the open URL of a local file,
// "kivolive://sso/localfile=<escaped path>&pathencoded=1[&startpos=<seconds>]".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vxengine {

struct EngineOpenURL {
  std::string path;               // absolute file path
  std::int64_t startSeconds = 0;  // 0 when absent

  // Empty for another scheme or host, a missing or relative path, bad escapes, a NUL in the path, or a
  // start position that is not a whole number of seconds (0 or more). Unknown parameters are ignored.
  static std::optional<EngineOpenURL> parse(std::string_view url);
};

}  // namespace vxengine
