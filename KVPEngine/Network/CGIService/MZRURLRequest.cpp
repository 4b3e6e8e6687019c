/*
 * Looks up and edits a request's header fields, which are kept as an ordered list of pairs; names
 * match regardless of case, as HTTP requires.
 */
#include "KVPEngine/Network/CGIService/MZRURLRequest.h"

#include <algorithm>

#include "pal/foundation/StringUtils.h"

std::optional<std::string> MZRURLRequest::valueForHTTPHeaderField(std::string_view field) const {
  for (const auto& [name, value] : headerFields) {
    if (pal::equalsIgnoringCase(name, field)) {
      return value;
    }
  }
  return std::nullopt;
}

void MZRURLRequest::setValueForHTTPHeaderField(const std::optional<std::string>& value,
                                               std::string_view field) {
  auto sameName = [&](const auto& pair) { return pal::equalsIgnoringCase(pair.first, field); };
  auto found = std::find_if(headerFields.begin(), headerFields.end(), sameName);
  if (!value) {
    // No value means removal, and it takes out every field of that name.
    std::erase_if(headerFields, sameName);
  } else if (found != headerFields.end()) {
    // Only the first match changes, keeping its place and original spelling.
    found->second = *value;
  } else {
    headerFields.emplace_back(std::string(field), *value);
  }
}
