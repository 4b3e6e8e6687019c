/*
 * Supplies the shared behaviour of subtitle items, which subclasses complete with makeEmpty() and
 * may change through identifier(). Equality, key lookup and the description read the virtual
 * identifier(), whereas copy() takes the stored fields. A separate process-wide set, guarded by a
 * mutex, collects the class names an archive may hold.
 */
#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"

#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPluginSubtitleItem.h"

namespace {
std::mutex& codingNamesMutex() {
  static std::mutex mutex;
  return mutex;
}
// Built on first use, so a registration made during static initialization of another source file
// finds a constructed set. Hold codingNamesMutex() while using the reference.
pal::KeyedUnarchiver::ClassSet& codingNames() {
  static pal::KeyedUnarchiver::ClassSet names;
  return names;
}
}  // namespace

pal::Ref<ZNPPluginSubtitleItem> ZNPSubtitleItem::subtitleItemAtFilePath(
    const std::optional<std::string>& filePath) {
  return ZNPPluginSubtitleItem::itemWithFilePath(filePath);
}

pal::Ref<ZNPInternalSubtitleItem> ZNPSubtitleItem::subtitleItemWithName(
    const std::string& name,
    const std::string& language,
    const std::optional<std::string>& identifier) {
  return ZNPInternalSubtitleItem::itemWithName(name, language, identifier);
}

std::string ZNPSubtitleItem::description() const {
  return pal::Object::description() + "<name: " + name() + ">" + "<language: " + language() + ">" +
         "<identifier: " + identifier() + ">";
}

bool ZNPSubtitleItem::isEqual(const pal::Ref<pal::Object>& other) const {
  auto item = std::dynamic_pointer_cast<ZNPSubtitleItem>(other);
  if (!item) {
    return false;
  }
  return item.get() == this || item->identifier() == identifier();
}

// makeEmpty() picks the concrete class; a subclass with further fields must copy them in its own
// override.
pal::Ref<ZNPSubtitleItem> ZNPSubtitleItem::copy() const {
  auto item = makeEmpty();
  item->name_ = name_;
  item->language_ = language_;
  item->identifier_ = identifier_;
  return item;
}

pal::Value ZNPSubtitleItem::valueForKey(std::string_view key) const {
  if (key == "name") {
    return name();
  }
  if (key == "language") {
    return language();
  }
  if (key == "identifier") {
    return identifier();
  }
  return pal::Object::valueForKey(key);
}

void ZNPSubtitleItem::encodeWithCoder(pal::KeyedArchiver&) const {}

void ZNPSubtitleItem::registerCodingClass(const std::string& name, pal::Coding::Factory factory) {
  // The factory is registered before the name is listed, so a listed name already has its factory.
  pal::Coding::registerClass(name, std::move(factory), true);
  std::lock_guard lock(codingNamesMutex());
  codingNames().insert(name);
}

// Returns a copy, because a reference would be read after the lock is released.
pal::KeyedUnarchiver::ClassSet ZNPSubtitleItem::codingClassNames() {
  std::lock_guard lock(codingNamesMutex());
  return codingNames();
}
