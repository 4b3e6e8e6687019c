#pragma once
// ZNPPlayerAudioComponent: the abstract audio component (audio-track switching action; the current track
// index and the track items).

#include <cstdint>

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerAudioComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerAudioComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void switchWithAction(const pal::Ref<ZNPPlayerAction>& action);

  // An array of audio-track items.
  virtual pal::Value audioTrackItems() const;
  // 0 here; this class never writes it.
  virtual std::int64_t currentAudioTrackIndex() const { return currentAudioTrackIndex_; }
  // Sends the switching action; stores nothing.
  void setCurrentAudioTrackIndex(std::int64_t index);

  pal::Value valueForKey(std::string_view key) const override;

 private:
  std::int64_t currentAudioTrackIndex_ = 0;
};
