#pragma once
// ZNPPlayerSubtitleComponent: the abstract subtitle component (initialize internal subtitles, load, unload
// and sync actions; internal subtitles, offset in seconds, current and applying subtitle properties).

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerSubtitleComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerSubtitleComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void initializeInternalSubtitlesWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void loadWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void unloadWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void syncWithAction(const pal::Ref<ZNPPlayerAction>& action);

  // An array of internal subtitle items.
  virtual pal::Value internalSubtitles() const;
  virtual double subtitleOffset() const;
  // Subtitle items, or null.
  virtual pal::Ref<pal::Object> currentSubtitle() const;
  virtual pal::Ref<pal::Object> applyingSubtitle() const;

  pal::Value valueForKey(std::string_view key) const override;
};
