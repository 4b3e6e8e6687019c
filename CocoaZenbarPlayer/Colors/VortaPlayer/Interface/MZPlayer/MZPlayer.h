#pragma once
// The playback engine's functions, interfaces and records as the player core uses them.

#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/MZPlayerInterfaces.h"
#include "outside/vxengine/MZPlayerSDK.h"
#include "outside/vxengine/MZPlayerTypes.h"
#include "outside/vxengine/VXCommon.h"
