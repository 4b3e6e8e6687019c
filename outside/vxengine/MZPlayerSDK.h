#pragma once
// Entry points of the playback engine: start-up, the process-wide global service and event names.

#include <cstdint>

#include "outside/vxengine/MZPlayerInterfaces.h"

// Starts the engine once per process. appGuid is the application's GUID text ("{...}", 38 characters).
// Later calls answer MZ_FALSE; a malformed GUID answers MZ_E_INVALIDARG and starts nothing.
MZC::HRESULT MZPlayer_InitializeSDK(const char32_t* appGuid,
                                    std::int32_t version,
                                    MZPlayer::SDK_UsingMode mode);

// The global service, or null before MZPlayer_InitializeSDK succeeded. Not reference counted.
MZPlayer::IGlobalService* MZPlayer_GetGlobalService();

// Whether a player of the engine could show video in this process: its video output library starts. Starts
// nothing that stays; needs no MZPlayer_InitializeSDK.
bool MZPlayer_CanRenderVideo();

// The engine library's own version, packed as major << 16 | minor << 8 | patch.
std::uint32_t MZPlayer_GetVersion();

namespace MZPlayer {

// "VORTA_PLAYER_EVENT_<word>" for a known id, "VORTA_PLAYER_EVENT_Unknown" for any other.
const char32_t* ToStringW(VORTA_PLAYER_EVENT_ID id);

}  // namespace MZPlayer
