#pragma once
// ZNPPlayerMediaLoaderComponent: the abstract media loader (load, unload and reload actions; the current
// media item). Writing the current media item loads it, or unloads for null.

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerMediaLoaderComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerMediaLoaderComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void loadWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void unloadWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void reloadWithAction(const pal::Ref<ZNPPlayerAction>& action);

  // The media item being played (a ZNPMediaItem), or null.
  virtual pal::Ref<pal::Object> currentMediaItem() const;
  void setCurrentMediaItem(const pal::Ref<pal::Object>& mediaItem);

  void loadMediaItem(const pal::Ref<pal::Object>& mediaItem);
  void unloadMediaItem();
  void reloadMediaItem();

  void setValueForPropertyKey(const pal::Value& value, std::string_view key) override;
  pal::Value valueForKey(std::string_view key) const override;
};
