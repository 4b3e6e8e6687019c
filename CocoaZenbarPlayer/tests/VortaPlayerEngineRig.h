#pragma once
// A headless player stack on the real engine (view, engine-bound player, controller, manager) with the
// engine's generated test media, and a wait that runs the main loop until a condition holds.

#include <chrono>
#include <functional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/dispatch/tests/MainLoopWait.h"

struct VortaPlayerStack {
  VortaPlayerStack();
  ~VortaPlayerStack();
  pal::Ref<ZNPPlayerView> view;
  pal::Ref<ZNPVortaPlayer> player;
  pal::Ref<ZNPPlayerController> controller;
  pal::Ref<ZNPPlayerManager> manager;
};

pal::Ref<ZNPPlayerItem> playerItemAtPath(const std::string& path);

// Runs the main loop until the condition holds or the deadline passes.
using paltest::runMainLoopUntil;

// The details of the action messages a monitor saw ("type@aspect"), in order, for one action type.
std::vector<std::string> actionDetails(const RecordingMonitor& monitor, const std::string& actionType);
bool sawAction(const RecordingMonitor& monitor, const std::string& actionType, unsigned aspect);
