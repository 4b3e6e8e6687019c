#pragma once
// ZNPMediaInfoGenerator: the abstract producer of media information and thumbnails for one media item.
// The base answers nothing; the engine-bound generator does the work.

#include <cstdint>
#include <functional>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"

class ZNPMediaInfoGenerator : public pal::Object {
 public:
  // (the media attributes, the error)
  using MediaInfoHandler =
      std::function<void(const pal::Dictionary& attributes, const pal::Ref<pal::Error>& error)>;
  // Once per requested time: (requested time in ms, image, actual time in ms, error).
  using ImageHandler = std::function<void(std::int64_t requestedTime,
                                          const pal::Ref<pal::Object>& image,
                                          std::int64_t actualTime,
                                          const pal::Ref<pal::Error>& error)>;

  explicit ZNPMediaInfoGenerator(pal::Ref<ZNPMediaItem> mediaItem) : mediaItem_(std::move(mediaItem)) {}

  const pal::Ref<ZNPMediaItem>& mediaItem() const { return mediaItem_; }

  // The same with a zero target size.
  void generateImageForTimes(const std::vector<std::int64_t>& times, const ImageHandler& handler);
  // The base does nothing and never calls the handler.
  virtual void generateImageForTimes(const std::vector<std::int64_t>& times,
                                     const pal::Size& targetSize,
                                     const ImageHandler& handler);
  // The base does nothing and never calls the handler.
  virtual void generateMediaInfoWithCompletionHandler(const MediaInfoHandler& handler);

 private:
  const pal::Ref<ZNPMediaItem> mediaItem_;
};
