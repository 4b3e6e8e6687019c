/*
 * Lets a host start the engine and reach its service. One flag ties the calls together:
 * MZPlayer_InitializeSDK sets it, and until then MZPlayer_GetGlobalService returns null. The
 * render check, version number and event names do not depend on it.
 */
#include "outside/vxengine/MZPlayerSDK.h"

#include <atomic>
#include <map>

#include <mpv/client.h>

#include "outside/vxengine/VXCommon.h"
#include "outside/vxengine/engine/EngineLog.h"
#include "outside/vxengine/engine/GlobalService.h"

namespace {
std::atomic<bool> gStarted{false};
}

MZC::HRESULT MZPlayer_InitializeSDK(const char32_t* appGuid,
                                    std::int32_t version,
                                    MZPlayer::SDK_UsingMode mode) {
  MZC::GUID guid{};
  // The GUID is parsed only to reject a malformed string; nothing below reads it.
  if (MZC::MZ_FAILED(UUIDFromString(appGuid, &guid)))
    return MZC::MZ_E_INVALIDARG;
  if (mode != MZPlayer::SDK_USING_MODE_PLAYER || version < 0)
    return MZC::MZ_E_INVALIDARG;
  // The exchange reads and sets in one step, so among concurrent callers a single one gets MZ_OK.
  // It comes after the argument checks, so a rejected call leaves the flag clear and can be
  // repeated.
  if (gStarted.exchange(true))
    return MZC::MZ_FALSE;
  // Constructing the singleton here starts its worker thread before a query arrives.
  vxengine::GlobalService::shared();
  return MZC::MZ_OK;
}

bool MZPlayer_CanRenderVideo() {
  // A player draws through libmpv's renderer: a handle must be there to be made.
  mpv_handle* handle = mpv_create();
  // mpv_create also returns null when LC_NUMERIC is not "C", not just when memory runs out.
  if (!handle)
    return false;
  mpv_destroy(handle);
  return true;
}

std::uint32_t MZPlayer_GetVersion() {
  constexpr std::uint32_t kMajor = 1, kMinor = 0, kPatch = 0;
  // Version 1.0.0 gives 65536 (0x10000); minor and patch must stay below 256 or they spill into
  // the next field.
  return kMajor << 16 | kMinor << 8 | kPatch;
}

MZPlayer::IGlobalService* MZPlayer_GetGlobalService() {
  return gStarted.load() ? &vxengine::GlobalService::shared() : nullptr;
}

namespace MZPlayer {

const char32_t* ToStringW(VORTA_PLAYER_EVENT_ID id) {
  static const std::map<std::int32_t, const char32_t*> names = {
      {1, U"VORTA_PLAYER_EVENT_Action"},
      {2, U"VORTA_PLAYER_EVENT_StatusChanged"},
      {3, U"VORTA_PLAYER_EVENT_VideoInfo"},
      {4, U"VORTA_PLAYER_EVENT_Progress"},
      {5, U"VORTA_PLAYER_EVENT_Complete"},
      {6, U"VORTA_PLAYER_EVENT_Error"},
      {7, U"VORTA_PLAYER_EVENT_AdStart"},
      {8, U"VORTA_PLAYER_EVENT_AdEnd"},
      {9, U"VORTA_PLAYER_EVENT_BufferingStart"},
      {10, U"VORTA_PLAYER_EVENT_BufferingEnd"},
      {11, U"VORTA_PLAYER_EVENT_DownloadInfo"},
      {12, U"VORTA_PLAYER_EVENT_ChangeFormatStart"},
      {13, U"VORTA_PLAYER_EVENT_ChangeFormatEnd"},
      {15, U"VORTA_PLAYER_EVENT_AdLocalHtmlError"},
      {16, U"VORTA_PLAYER_EVENT_Watchpoint"},
      {17, U"VORTA_PLAYER_EVENT_AdVipGuide"},
      {18, U"VORTA_PLAYER_EVENT_AdCountdown"},
      {19, U"VORTA_PLAYER_EVENT_Capture"},
      {20, U"VORTA_PLAYER_EVENT_VideoBeginPaint"},
      {50, U"VORTA_PLAYER_EVENT_SkippedHeader"},
      {51, U"VORTA_PLAYER_EVENT_WillSkipTail"},
      {52, U"VORTA_PLAYER_EVENT_ImageAd"},
      {53, U"VORTA_PLAYER_EVENT_Replay"},
      {54, U"VORTA_PLAYER_EVENT_SuperResolution_Low_Performance"},
      {55, U"VORTA_PLAYER_EVENT_UnSeekable"},
      {56, U"VORTA_PLAYER_EVENT_EnableAutoEnhanceFinish"},
      {57, U"VORTA_PLAYER_EVENT_DisableAutoEnhanceFinish"},
      {58, U"VORTA_PLAYER_EVENT_AutoEnhance_Low_Performance"},
      {59, U"VORTA_PLAYER_EVENT_LiveChangeFormat"},
      {60, U"VORTA_PLAYER_EVENT_CreatePresentEngine"},
      {61, U"VORTA_PLAYER_EVENT_InitializingCompleted"},
  };
  // Numbers without an entry, such as 14 or 21, get the Unknown name, so the result is never null.
  auto it = names.find(id);
  return it == names.end() ? U"VORTA_PLAYER_EVENT_Unknown" : it->second;
}

}  // namespace MZPlayer
