/*
 * Stores an item's values as a list of type and value pairs that is searched linearly and never
 * holds a type twice, so the order in which types were first set is the order writableTypes
 * reports.
 */
#include "pal/ui/PasteboardItem.h"

#include <algorithm>

namespace pal {

void PasteboardItem::setPropertyList(const Value& value, const std::string& type) {
  auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& e) { return e.first == type; });
  if (it != values_.end()) {
    it->second = value;
  } else {
    values_.emplace_back(type, value);
  }
}

std::optional<std::string> PasteboardItem::stringForType(const std::string& type) const {
  auto value = propertyListForType(type);
  // A value that is present but not a string also gives nullopt, so a caller that must tell it
  // from a missing type has to ask propertyListForType.
  if (!value || !value->isString()) {
    return std::nullopt;
  }
  return *value->asString();
}

std::vector<std::string> PasteboardItem::writableTypes() const {
  std::vector<std::string> types;
  types.reserve(values_.size());
  for (const auto& [type, value] : values_) {
    types.push_back(type);
  }
  return types;
}

std::optional<Value> PasteboardItem::propertyListForType(const std::string& type) const {
  auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& e) { return e.first == type; });
  if (it == values_.end()) {
    return std::nullopt;
  }
  return it->second;
}

}  // namespace pal
