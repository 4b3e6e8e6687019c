/*
 * Holds pasteboard items in memory and answers queries by walking them in the order they were
 * added. Writing appends items, so a caller that wants to replace the contents clears them first.
 * Clearing moves the change count on; writing objects runs the change handler.
 */
#include "pal/ui/Pasteboard.h"

#include <algorithm>

namespace pal {

Ref<Pasteboard> Pasteboard::make(std::string name) {
  return std::make_shared<Pasteboard>(PrivateTag{}, std::move(name));
}

void Pasteboard::clearContents() {
  items_.clear();
  ++changeCount_;
}

void Pasteboard::writeObjects(const std::vector<const PasteboardWriting*>& writers) {
  for (const PasteboardWriting* writer : writers) {
    if (writer == nullptr) {
      continue;
    }
    auto item = PasteboardItem::make();
    for (const auto& type : writer->writableTypes()) {
      // A writer may list a type yet have no value for it; that type is left out of the item.
      if (auto value = writer->propertyListForType(type)) {
        item->setPropertyList(*value, type);
      }
    }
    if (!item->writableTypes().empty()) {
      items_.push_back(std::move(item));
    }
  }
  // Runs once per call, after all writers, even when no item was added.
  if (changeHandler_) {
    changeHandler_(*this);
  }
}

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> all;
  for (const auto& item : items_) {
    for (auto& type : item->writableTypes()) {
      if (std::find(all.begin(), all.end(), type) == all.end()) {
        all.push_back(std::move(type));
      }
    }
  }
  return all;
}

std::optional<Value> Pasteboard::propertyListForType(const std::string& type) const {
  for (const auto& item : items_) {
    if (auto value = item->propertyListForType(type)) {
      return value;
    }
  }
  return std::nullopt;
}

void Pasteboard::setFileNames(const std::vector<std::string>& paths) {
  // This raises the change count. The item is then added directly, so the change handler does not
  // run.
  clearContents();
  Array list;
  for (const auto& path : paths) {
    list.emplace_back(path);
  }
  // An empty path list still leaves one item, holding an empty array.
  auto item = PasteboardItem::make();
  item->setPropertyList(Value(std::move(list)), kPasteboardTypeFileNames);
  items_.push_back(std::move(item));
}

std::vector<std::string> Pasteboard::fileNames() const {
  std::vector<std::string> paths;
  for (const auto& item : items_) {
    auto value = item->propertyListForType(kPasteboardTypeFileNames);
    // Skips items without file names and values that are not arrays.
    if (!value || !value->isArray()) {
      continue;
    }
    for (const auto& entry : *value->asArray()) {
      if (entry.isString()) {
        paths.push_back(*entry.asString());
      }
    }
  }
  return paths;
}

}  // namespace pal
