#pragma once
// ZNPVortaMediaInfoGenerator: the engine-bound generator family. The class side names the generator for a
// media item: the file generator, for every item.

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"

class ZNPVortaMediaInfoGenerator : public ZNPMediaInfoGenerator {
 public:
  using ZNPMediaInfoGenerator::ZNPMediaInfoGenerator;

  static ZNPPlayer::MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(
      const pal::Ref<ZNPMediaItem>& mediaItem);
};
