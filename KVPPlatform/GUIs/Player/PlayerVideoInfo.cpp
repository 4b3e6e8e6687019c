/*
 * Answers a query for the current entry's video streams through a callback, in up to two stages:
 * the media item's own list first, then the manager's generator. Both results pass through
 * arrayOf, so the handler gets either an array or none, and the delivery choice matters for the
 * second stage alone.
 */
#include "KVPPlatform/GUIs/Player/PlayerVideoInfo.h"

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "pal/dispatch/DispatchQueue.h"

namespace PlayerVideoInfo {
namespace {

std::optional<pal::Array> arrayOf(const pal::Value& value) {
  if (const pal::Array* array = value.asArray()) {
    return *array;
  }
  return std::nullopt;
}

}  // namespace

void currentPlayItemVideoInfo(const pal::Ref<ZNPPlayerManager>& manager, Handler handler, Delivery delivery) {
  if (!handler) {
    return;
  }
  const auto entry = manager ? manager->currentPlayerItem() : nullptr;
  const auto mediaItem = entry ? entry->mediaItem() : nullptr;
  if (!mediaItem) {
    handler(std::nullopt);
    return;
  }
  // An empty array counts as known: the optional holds a value, so the handler gets the empty list
  // and no generator is asked.
  if (auto known = arrayOf(mediaItem->videoInfos())) {
    handler(known);
    return;
  }
  auto generator = manager->mediaInfoGeneratorForMediaItem(mediaItem);
  if (!generator) {
    return;
  }
  // The generator stays alive through its own completion until it has answered.
  generator->generateMediaInfoWithCompletionHandler(
      [generator, handler = std::move(handler), delivery](const pal::Dictionary& attributes,
                                                          const pal::Ref<pal::Error>&) {
        // The error argument is not used; a missing key and a value that is no array both reach
        // the handler as none.
        auto found = attributes.find(kZNPMediaVideoInfosAttributeKey);
        std::optional<pal::Array> infos = found == attributes.end() ? std::nullopt : arrayOf(found->second);
        if (delivery == Delivery::MainQueue) {
          pal::DispatchQueue::main()->async([handler, infos = std::move(infos)] { handler(infos); });
        } else {
          handler(infos);
        }
      });
}

}  // namespace PlayerVideoInfo
