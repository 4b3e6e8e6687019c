/*
 * Builds subtitle items from a file path and carries that path through copying, key lookup and
 * archiving. Only the path is archived; decoding runs the factory again, which derives the name
 * and identifier from it.
 */
#include "CocoaZenbarPlayer/Core/ZNPPluginSubtitleItem.h"

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/StringUtils.h"

pal::Ref<ZNPPluginSubtitleItem> ZNPPluginSubtitleItem::itemWithFilePath(
    const std::optional<std::string>& filePath) {
  auto item = std::make_shared<ZNPPluginSubtitleItem>();
  return item->initWithFilePath(filePath) ? item : nullptr;
}

bool ZNPPluginSubtitleItem::initWithFilePath(const std::optional<std::string>& filePath) {
  // Only a missing path is refused; an empty string is accepted as a path.
  if (!filePath) {
    return false;
  }
  filePath_ = *filePath;
  name_ = pal::lastPathComponent(*filePath);
  identifier_ = *filePath;
  return true;
}

// Going from "/a/x.srt" to "/a/y.srt" makes the name "y.srt", while the identifier stays
// "/a/x.srt".
void ZNPPluginSubtitleItem::setFilePath(const std::string& filePath) {
  if (filePath == filePath_) {
    return;
  }
  filePath_ = filePath;
  name_ = pal::lastPathComponent(filePath);
}

pal::Ref<ZNPSubtitleItem> ZNPPluginSubtitleItem::copy() const {
  // This unchecked cast needs the base copy to return an object of this class, the kind
  // makeEmpty() supplies; with another type, writing filePath_ would be undefined behaviour.
  auto item = std::static_pointer_cast<ZNPPluginSubtitleItem>(ZNPSubtitleItem::copy());
  item->filePath_ = filePath_;
  return item;
}

pal::Value ZNPPluginSubtitleItem::valueForKey(std::string_view key) const {
  if (key == "filePath") {
    return filePath();
  }
  return ZNPSubtitleItem::valueForKey(key);
}

void ZNPPluginSubtitleItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  coder.encodeString(filePath_, kFilePathKey);
}

pal::Ref<ZNPPluginSubtitleItem> ZNPPluginSubtitleItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  return decodeWithCoder<ZNPPluginSubtitleItem>(coder);
}

std::optional<std::string> ZNPPluginSubtitleItem::relativePathForSubtitleURL(
    const std::optional<pal::URL>& url) {
  return ZNPMediaItem::relativePathForMediaURL(url);
}

std::optional<pal::URL> ZNPPluginSubtitleItem::subtitleURLForRelativePath(
    const std::optional<std::string>& path) {
  return ZNPMediaItem::mediaURLForRelativePath(path);
}
