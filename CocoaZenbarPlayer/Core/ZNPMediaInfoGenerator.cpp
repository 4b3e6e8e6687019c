/*
 * Gives a media-info generator that produces nothing; the short image call is routed to the
 * virtual one with a size, so a subclass overrides just that.
 */
#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"

void ZNPMediaInfoGenerator::generateImageForTimes(const std::vector<std::int64_t>& times,
                                                  const ImageHandler& handler) {
  generateImageForTimes(times, pal::Size{}, handler);
}

void ZNPMediaInfoGenerator::generateImageForTimes(const std::vector<std::int64_t>&,
                                                  const pal::Size&,
                                                  const ImageHandler&) {}

void ZNPMediaInfoGenerator::generateMediaInfoWithCompletionHandler(const MediaInfoHandler&) {}
