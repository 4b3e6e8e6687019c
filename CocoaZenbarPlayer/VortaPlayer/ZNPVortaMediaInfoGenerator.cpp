/*
 * Supplies a maker that builds a file generator for the item it is later given; the item passed to
 * the lookup is ignored.
 */
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaMediaInfoGenerator.h"

#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaFileMediaInfoGenerator.h"

ZNPPlayer::MediaInfoGeneratorMaker ZNPVortaMediaInfoGenerator::mediaInfoGeneratorClassForMediaItem(
    const pal::Ref<ZNPMediaItem>&) {
  return [](const pal::Ref<ZNPMediaItem>& item) -> pal::Ref<ZNPMediaInfoGenerator> {
    return std::make_shared<ZNPVortaFileMediaInfoGenerator>(item);
  };
}
