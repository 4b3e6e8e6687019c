/*
 * Builds a player stack on the real engine, takes it down again, and filters what a monitor
 * recorded. The constructor registers the component classes first, then makes view, player,
 * controller and manager in that order, as one is built from another. The destructor unloads a
 * loaded item while the members still exist. The two filters read the "type@aspect" text that the
 * monitor keeps for action messages.
 */
#include "CocoaZenbarPlayer/tests/VortaPlayerEngineRig.h"

#include <thread>

#include "pal/dispatch/RunLoop.h"

VortaPlayerStack::VortaPlayerStack() {
  ZNPVortaPlayer::registerComponentClasses();
  view = std::make_shared<ZNPPlayerView>(pal::Rect{{0, 0}, {320, 240}});
  player = ZNPVortaPlayer::playerWithOutputObject(view);
  controller = ZNPPlayerController::controllerWithPlayer(player);
  manager = ZNPPlayerManager::managerWithPlayerController(controller);
}

VortaPlayerStack::~VortaPlayerStack() {
  if (controller && controller->currentPlayerItem()) {
    controller->loadPlayerItem(nullptr);
  }
  // Whatever the engine posted meanwhile runs now, while the stack is still alive.
  while (pal::RunLoop::main().runOnce()) {
  }
}

pal::Ref<ZNPPlayerItem> playerItemAtPath(const std::string& path) {
  return ZNPPlayerItem::playerItemWithMediaItem(
      ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(path, false)));
}

std::vector<std::string> actionDetails(const RecordingMonitor& monitor, const std::string& actionType) {
  std::vector<std::string> details;
  for (const auto& detail : monitor.details("action")) {
    // The "@" ends the type, so a type that is merely the start of a longer one does not pick up
    // the longer one's messages.
    if (detail.starts_with(actionType + "@")) {
      details.push_back(detail);
    }
  }
  return details;
}

bool sawAction(const RecordingMonitor& monitor, const std::string& actionType, unsigned aspect) {
  const std::string wanted = actionType + "@" + std::to_string(aspect);
  for (const auto& detail : monitor.details("action")) {
    if (detail == wanted) {
      return true;
    }
  }
  return false;
}
