#pragma once
// ZNPVortaEngine: the one place where the player core reaches the engine's entry points (start-up, the
// global service and whether video can be shown). Tests put a scripted engine here; everything else uses
// the real one.

#include <cstdint>
#include <functional>

#include "outside/vxengine/MZPlayerSDK.h"

class ZNPVortaEngine {
 public:
  struct EntryPoints {
    std::function<MZC::HRESULT(const char32_t* appGuid, std::int32_t version, MZPlayer::SDK_UsingMode mode)>
        initializeSDK;
    std::function<MZPlayer::IGlobalService*()> globalService;
  };

  static MZC::HRESULT initializeSDK(const char32_t* appGuid,
                                    std::int32_t version,
                                    MZPlayer::SDK_UsingMode mode);
  // The engine's global service, or null when the engine has not started.
  static MZPlayer::IGlobalService* globalService();

  // Whether the engine could show video in this process (it starts nothing).
  static bool canRenderVideo();

  // Replaces the entry points (tests); an empty function falls back to the real engine's.
  static void setEntryPoints(EntryPoints entryPoints);
  static void resetEntryPoints();
};
