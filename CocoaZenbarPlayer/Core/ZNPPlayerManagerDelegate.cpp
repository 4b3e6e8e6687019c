/*
 * Empty bodies for the optional callbacks, so a delegate overrides just the ones it needs and a
 * manager can call each without first checking whether the delegate implements it.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerManagerDelegate.h"

void ZNPPlayerManagerDelegate::willLoad(ZNPPlayerManager&, const pal::Ref<ZNPPlayerItem>&) {}
void ZNPPlayerManagerDelegate::didLoad(ZNPPlayerManager&, const pal::Ref<ZNPPlayerItem>&) {}
void ZNPPlayerManagerDelegate::willPlay(ZNPPlayerManager&, const pal::Ref<ZNPPlayerItem>&) {}
void ZNPPlayerManagerDelegate::didPlay(ZNPPlayerManager&, const pal::Ref<ZNPPlayerItem>&) {}
void ZNPPlayerManagerDelegate::didFinishPlaying(ZNPPlayerManager&, const pal::Ref<ZNPPlayerItem>&) {}
void ZNPPlayerManagerDelegate::didFinishPlayingList(ZNPPlayerManager&) {}
