#pragma once
// ZNPVortaPlayerSubtitleComponent: the engine-bound subtitles: the media's own streams, outside subtitle
// files and the main subtitle's offset (seconds here, handed to the engine in milliseconds).

#include <atomic>

#include "CocoaZenbarPlayer/Components/ZNPPlayerSubtitleComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerSubtitleComponent : public ZNPPlayerSubtitleComponent {
 public:
  ZNPVortaPlayerSubtitleComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void initializeInternalSubtitlesWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void loadWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void unloadWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void syncWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  // ZNPInternalSubtitleItem objects made from the engine's descriptions.
  pal::Value internalSubtitles() const override;
  double subtitleOffset() const override;
  pal::Ref<pal::Object> currentSubtitle() const override;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
  std::atomic<double> mainSubtitleOffset_{0};
};
