#pragma once
// ZNPVortaPlayerPlayPauseComponent: the engine-bound play and pause. The did-messages follow the engine's
// status (playing, paused), not the actions.

#include "CocoaZenbarPlayer/Components/ZNPPlayerPlayPauseComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerPlayPauseComponent : public ZNPPlayerPlayPauseComponent {
 public:
  ZNPVortaPlayerPlayPauseComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void playWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void pauseWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  bool isPlaying() const override;
  bool paused() const override;
  void sendMessage(const pal::Ref<ZNPPlayerMessage>& message) override;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
};
