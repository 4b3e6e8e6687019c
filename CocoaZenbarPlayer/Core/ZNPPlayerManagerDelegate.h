#pragma once
// ZNPPlayerManagerDelegate: what a player manager tells its delegate as it loads, plays and finishes
// entries. Every operation is optional; the defaults do nothing.

#include "pal/foundation/Object.h"

class ZNPPlayerManager;
class ZNPPlayerItem;

class ZNPPlayerManagerDelegate {
 public:
  virtual ~ZNPPlayerManagerDelegate() = default;
  virtual void willLoad(ZNPPlayerManager& manager, const pal::Ref<ZNPPlayerItem>& item);
  virtual void didLoad(ZNPPlayerManager& manager, const pal::Ref<ZNPPlayerItem>& item);
  virtual void willPlay(ZNPPlayerManager& manager, const pal::Ref<ZNPPlayerItem>& item);
  virtual void didPlay(ZNPPlayerManager& manager, const pal::Ref<ZNPPlayerItem>& item);
  virtual void didFinishPlaying(ZNPPlayerManager& manager, const pal::Ref<ZNPPlayerItem>& item);
  virtual void didFinishPlayingList(ZNPPlayerManager& manager);
};
