/*
 * Builds subtitle items that must have an identifier, and archives them under one shared set of
 * keys; decoding goes through itemWithName, so it meets the same check.
 */
#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"

#include "pal/foundation/KeyedArchiver.h"

namespace {
constexpr char kNameKey[] = "name";
constexpr char kLanguageKey[] = "language";
constexpr char kIdentifierKey[] = "identifier";
}  // namespace

pal::Ref<ZNPInternalSubtitleItem> ZNPInternalSubtitleItem::itemWithName(
    const std::string& name,
    const std::string& language,
    const std::optional<std::string>& identifier) {
  // Only a missing identifier is refused; an empty string is accepted.
  if (!identifier) {
    return nullptr;
  }
  auto item = std::make_shared<ZNPInternalSubtitleItem>();
  item->name_ = name;
  item->language_ = language;
  item->identifier_ = *identifier;
  return item;
}

void ZNPInternalSubtitleItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  coder.encodeString(name_, kNameKey);
  coder.encodeString(language_, kLanguageKey);
  coder.encodeString(identifier_, kIdentifierKey);
}

pal::Ref<ZNPInternalSubtitleItem> ZNPInternalSubtitleItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  // Name and language fall back to empty text, while the identifier is passed on as an optional,
  // so an archive without it decodes to null.
  return itemWithName(coder.decodeString(kNameKey).value_or(""),
                      coder.decodeString(kLanguageKey).value_or(""), coder.decodeString(kIdentifierKey));
}
