/*
 * Takes a screenshot asynchronously: phase 0 goes out at once, and phase 1 follows from the
 * capture's completion handler.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerScreenshotComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerScreenshotComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerScreenshotComponent>(
      "ZNPVortaPlayerScreenshotComponent", &ZNPPlayerScreenshotComponent::classObject(),
      {.respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerScreenshotComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

void ZNPVortaPlayerScreenshotComponent::screenshotWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0);
  auto adapter = player->playerAdapter();
  if (!adapter) {
    // With no engine there will be no completion, so phase 1 is sent here, without a body, to end
    // the action.
    player->announceAction(action, 1);
    return;
  }
  // A weak reference keeps a pending capture from holding the player alive. The action is captured
  // by value, so it outlives this call; if the player has gone, nothing is announced.
  pal::Weak<ZNPVortaPlayer> weakPlayer = player;
  adapter->captureWithCompletionHandle([weakPlayer, action](const pal::Ref<pal::Image>& image) {
    if (auto player = weakPlayer.lock()) {
      player->announceAction(action, 1, image ? pal::Value(image) : pal::Value());
    }
  });
}
