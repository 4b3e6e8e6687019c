#pragma once
// ZNPVortaMediaPlayerLoaderComponent: the engine-bound loader. It opens a media item's file in the engine and
// sends the load did-message when the engine reports the media prepared (status 2).

#include <mutex>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Components/ZNPPlayerMediaLoaderComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaMediaPlayerLoaderComponent : public ZNPPlayerMediaLoaderComponent {
 public:
  ZNPVortaMediaPlayerLoaderComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void loadWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void unloadWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  pal::Ref<pal::Object> currentMediaItem() const override;
  // Status messages drive the load did-message and are not passed on; others go to the monitors.
  void sendMessage(const pal::Ref<ZNPPlayerMessage>& message) override;

  // "kivolive://sso/localfile=<escaped path>&pathencoded=1", plus "&startpos=<whole seconds>" when the
  // remembered progress (milliseconds) is above 0. Empty without a file path.
  static std::optional<std::string> vortaPlayerSchemaWithMediaItem(
      const pal::Ref<ZNPMediaItem>& mediaItem,
      const std::optional<pal::Dictionary>& userInfo);
  // Every byte but letters, digits and "-._~" escaped as %XX.
  static std::optional<std::string> percentString(const std::optional<std::string>& text);

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
  mutable std::mutex mutex_;
  pal::Ref<ZNPMediaItem> currentMediaItem_;
};
