/*
 * Gives the notices empty bodies, so a follower overrides just those it needs and a playlist can
 * call each one without checking for support.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"

void ZNPPlaylistDelegate::didAdd(ZNPPlaylist&,
                                 const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                 const pal::IndexSet&) {}
void ZNPPlaylistDelegate::didRemove(ZNPPlaylist&,
                                    const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                    const pal::IndexSet&) {}
void ZNPPlaylistDelegate::didMove(ZNPPlaylist&, const pal::IndexSet&, std::int64_t) {}
