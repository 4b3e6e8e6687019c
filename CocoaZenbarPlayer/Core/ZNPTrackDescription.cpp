/*
 * Looks up one key by cutting the description at unescaped "|" and each pair at unescaped ":".
 * Escapes stay in place during the first cut and are removed only in the second, so an escaped
 * separator never splits a value.
 */
#include "CocoaZenbarPlayer/Core/ZNPTrackDescription.h"

#include <vector>

namespace ZNPTrackDescription {
namespace {

// The pair's parts split at unescaped ":", each unescaped.
std::vector<std::string> parts(std::string_view pair) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < pair.size(); ++i) {
    if (pair[i] == '\\' && i + 1 < pair.size()) {
      out.back() += pair[++i];
    } else if (pair[i] == ':') {
      out.emplace_back();
    } else {
      out.back() += pair[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> value(std::string_view description, std::string_view key) {
  std::size_t start = 0;
  // Running to i == size closes the last pair as a "|" would: in "title:English|language:eng" the
  // pairs end at 13 and 26.
  for (std::size_t i = 0; i <= description.size(); ++i) {
    if (i < description.size() && description[i] == '\\') {
      ++i;  // the escaped character belongs to the pair
      continue;
    }
    if (i < description.size() && description[i] != '|') {
      continue;
    }
    const auto pieces = parts(description.substr(start, i - start));
    if (pieces.size() >= 2 && pieces[0] == key) {
      return pieces[1];
    }
    start = i + 1;
  }
  return std::nullopt;
}

}  // namespace ZNPTrackDescription
