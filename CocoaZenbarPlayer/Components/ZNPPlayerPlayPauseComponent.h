#pragma once
// ZNPPlayerPlayPauseComponent: the abstract play/pause component (play and pause actions; isPlaying and
// paused properties). Hooks and accessors come from the engine-bound subclass.

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerPlayPauseComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerPlayPauseComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void playWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void pauseWithAction(const pal::Ref<ZNPPlayerAction>& action);

  virtual bool isPlaying() const;
  virtual bool paused() const;

  void play();
  void pause();

  pal::Value valueForKey(std::string_view key) const override;
};
