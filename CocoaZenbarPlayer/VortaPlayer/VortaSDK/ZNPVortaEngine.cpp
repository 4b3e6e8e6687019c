/*
 * Forwards engine calls to replaceable functions, or to the real engine where none is set. The
 * replacements are shared by the whole process and guarded by one mutex.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaEngine.h"

#include <mutex>

namespace {

std::mutex& entryMutex() {
  static std::mutex mutex;
  return mutex;
}

ZNPVortaEngine::EntryPoints& entryPoints() {
  static ZNPVortaEngine::EntryPoints points;
  return points;
}

}  // namespace

MZC::HRESULT ZNPVortaEngine::initializeSDK(const char32_t* appGuid,
                                           std::int32_t version,
                                           MZPlayer::SDK_UsingMode mode) {
  decltype(EntryPoints::initializeSDK) initialize;
  {
    std::lock_guard lock(entryMutex());
    // The function is copied under the lock and called after its release, so a slow start-up does
    // not block other callers, and a replacement may itself change the entry points without
    // deadlocking.
    initialize = entryPoints().initializeSDK;
  }
  return initialize ? initialize(appGuid, version, mode) : MZPlayer_InitializeSDK(appGuid, version, mode);
}

MZPlayer::IGlobalService* ZNPVortaEngine::globalService() {
  decltype(EntryPoints::globalService) service;
  {
    std::lock_guard lock(entryMutex());
    service = entryPoints().globalService;
  }
  return service ? service() : MZPlayer_GetGlobalService();
}

bool ZNPVortaEngine::canRenderVideo() {
  return MZPlayer_CanRenderVideo();
}

void ZNPVortaEngine::setEntryPoints(EntryPoints points) {
  std::lock_guard lock(entryMutex());
  entryPoints() = std::move(points);
}

void ZNPVortaEngine::resetEntryPoints() {
  // Empty functions restore the real engine for both calls.
  setEntryPoints({});
}
