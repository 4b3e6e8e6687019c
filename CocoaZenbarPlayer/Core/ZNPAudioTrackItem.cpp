/*
 * Exposes a track's description and stream index by key name and carries both through an archive.
 */
#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"

#include "pal/foundation/KeyedArchiver.h"

pal::Value ZNPAudioTrackItem::valueForKey(std::string_view key) const {
  if (key == "info") {
    return info();
  }
  if (key == "streamIndex") {
    return streamIndex();
  }
  return pal::Object::valueForKey(key);
}

void ZNPAudioTrackItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  coder.encodeString(info_, "info");
  coder.encodeInt64(streamIndex_, "streamIndex");
}

pal::Ref<ZNPAudioTrackItem> ZNPAudioTrackItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  // info_ is const, so it has to go in through the constructor; an archive without it gives an
  // empty description, not a failure.
  auto item = std::make_shared<ZNPAudioTrackItem>(coder.decodeString("info").value_or(""));
  item->setStreamIndex(coder.decodeInt64("streamIndex"));
  return item;
}
