#include "outside/vxengine/engine/EngineOpenURL.h"

#include <charconv>

#include "pal/foundation/URL.h"

namespace vxengine {
namespace {

constexpr std::string_view kPrefix = "kivolive://sso/";

}  // namespace

std::optional<EngineOpenURL> EngineOpenURL::parse(std::string_view url) {
  if (url.substr(0, kPrefix.size()) != kPrefix)
    return std::nullopt;
  std::string_view rest = url.substr(kPrefix.size());
  std::optional<std::string_view> file;
  std::optional<std::string_view> start;
  bool encoded = false;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos)
      continue;
    const std::string_view key = pair.substr(0, eq);
    const std::string_view value = pair.substr(eq + 1);
    // The first localfile and startpos count, but the last pathencoded does. Unescaping waits
    // until the loop is over, so the flag may stand before or after the path.
    if (key == "localfile" && !file)
      file = value;
    else if (key == "pathencoded")
      encoded = value == "1";
    else if (key == "startpos" && !start)
      start = value;
  }
  if (!file || file->empty())
    return std::nullopt;
  EngineOpenURL result;
  if (encoded) {
    auto unescaped = pal::percentUnescape(*file);
    if (!unescaped)
      return std::nullopt;
    result.path = std::move(*unescaped);
  } else {
    result.path = std::string(*file);
  }
  if (result.path.empty() || result.path.front() != '/' || result.path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  if (start) {
    std::int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(start->data(), start->data() + start->size(), seconds);
    // The number must fill the whole value: "1.5" stops at the point and is refused, as is an
    // empty value.
    if (ec != std::errc() || end != start->data() + start->size() || seconds < 0)
      return std::nullopt;
    result.startSeconds = seconds;
  }
  return result;
}

}  // namespace vxengine
