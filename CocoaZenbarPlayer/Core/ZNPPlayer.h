#pragma once
// ZNPPlayer: the abstract player. Actions enter it and go to the one component that handles them (found
// through its controller); it makes the messages components send up, and offers typed conveniences over
// the bus vocabulary. Only subclasses are made (the constructor is protected).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "CocoaZenbarPlayer/Core/ZNPPlayerRateRange.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class ZNPPlayerAction;
class ZNPPlayerActionMessage;
class ZNPPlayerComponent;
class ZNPPlayerController;
class ZNPPlayerDelegate;
class ZNPMediaInfoGenerator;
class ZNPMediaItem;
class ZNPPlayerErrorMessage;
class ZNPPlayerEventMessage;
class ZNPPlayerMessage;
class ZNPPlayerPropertyMessage;

class ZNPPlayer : public pal::Object {
 public:
  ~ZNPPlayer() override;

  // ---- Overridable operations ----

  // The value of the component that declares the key; null when none does.
  virtual pal::Value valueForPropertyKey(std::string_view key) const;
  virtual void setValueForPropertyKey(const pal::Value& value, std::string_view key);

  // Null does nothing; otherwise invokeAction.
  virtual void sendAction(const pal::Ref<ZNPPlayerAction>& action);
  // willExecuteAction, executeAction, didExecuteAction.
  virtual void invokeAction(const pal::Ref<ZNPPlayerAction>& action);
  // Hands the action to the component that handles it, or forwards it.
  virtual void executeAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void forwardAction(const pal::Ref<ZNPPlayerAction>& action);
  // Logs the action as abandoned (level 1).
  virtual void abandonAction(const pal::Ref<ZNPPlayerAction>& action);
  // Whether the player can open the media item; YES here.
  virtual bool testFlight(const pal::Ref<pal::Object>& mediaItem);
  // Tell the delegate.
  virtual void willExecuteAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void didExecuteAction(const pal::Ref<ZNPPlayerAction>& action);

  // Whether messages of this player may be delivered; NO here, so the abstract player delivers nothing.
  virtual bool isValidMessage(const ZNPPlayerMessage& message) const;
  // The scheme of the player's action messages: its class name.
  virtual std::string scheme() const;

  // ---- Accessors ----
  const pal::Ref<pal::Object>& outputObject() const { return outputObject_; }
  pal::Ref<ZNPPlayerDelegate> delegate() const;
  void setDelegate(const pal::Ref<ZNPPlayerDelegate>& delegate);  // held weakly
  pal::Ref<ZNPPlayerController> playerController() const;
  void setPlayerController(const pal::Ref<ZNPPlayerController>& controller);  // held weakly
  bool enableHardwareAcceleration() const { return enableHardwareAcceleration_; }
  void setEnableHardwareAcceleration(bool enable) { enableHardwareAcceleration_ = enable; }

  // ---- Messages ----
  // Each sets the header fields player and source to this player; null where the message would be null.
  pal::Ref<ZNPPlayerActionMessage> emptyActionMessageWithActionType(const std::string& actionType,
                                                                    unsigned aspect);
  pal::Ref<ZNPPlayerPropertyMessage> emptyPropertyMessageWithPropertyKeyPath(const std::string& keyPath,
                                                                             const pal::Value& value);
  pal::Ref<ZNPPlayerErrorMessage> emptyErrorMessageWithError(const pal::Ref<pal::Error>& error);
  pal::Ref<ZNPPlayerEventMessage> emptyEventMessageWithEventType(const std::string& eventType);
  // The action's message for the aspect, with the action's player and source in its header. Raises for null.
  pal::Ref<ZNPPlayerActionMessage> actionMessageWithAction(const pal::Ref<ZNPPlayerAction>& action,
                                                           unsigned aspect);
  // Hands the message to the controller.
  void sendMessage(const pal::Ref<ZNPPlayerMessage>& message);
  pal::Ref<ZNPPlayerComponent> awakeComponentWithComponentKey(std::string_view componentKey);

  // Told when the player takes over playback from another player, and when it hands it back; nothing here.
  virtual void startRemote() {}
  virtual void stopRemote() {}

  // What makes media-info generators for the item (the player's generator class); empty here, so the
  // abstract player offers no generator.
  using MediaInfoGeneratorMaker =
      std::function<pal::Ref<ZNPMediaInfoGenerator>(const pal::Ref<ZNPMediaItem>& mediaItem)>;
  virtual MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(
      const pal::Ref<ZNPMediaItem>& mediaItem) const;

  // ---- Typed conveniences (getters read properties; setters send actions with the player as source) ----
  bool isPlaying() const;
  bool paused() const;
  void play();
  void pause();

  double volume() const;
  bool hasMuted() const;
  ZNPPlayerVolumeRange volumeRange() const;
  void setVolume(double volume);
  void setMuted(bool muted);

  double duration() const;
  double currentTime() const;

  std::int64_t brightness() const;
  std::int64_t contrast() const;
  std::int64_t saturation() const;
  std::int64_t hue() const;
  pal::Value matrix() const;
  std::uint64_t gravity() const;
  bool picturePerformanceEnhanced() const;
  void setBrightness(std::int64_t value);
  void setContrast(std::int64_t value);
  void setSaturation(std::int64_t value);
  void setHue(std::int64_t value);
  void setMatrix(const pal::Value& matrix);
  void setGravity(std::uint64_t gravity);
  void setPicturePerformanceEnhanced(bool enhanced);

  pal::Value audioTrackItems() const;
  std::int64_t currentAudioTrackIndex() const;
  void setCurrentAudioTrackIndex(std::int64_t index);

  double rate() const;
  ZNPPlayerRateRange validRateRange() const;
  void setRate(double rate);

  std::int64_t status() const;
  bool isActive() const;
  bool isRunning() const;
  bool playDidComplete() const;

  pal::Ref<pal::Object> currentMediaItem() const;
  void loadMediaItem(const pal::Ref<pal::Object>& mediaItem);
  void unloadMediaItem();
  void reloadMediaItem();

  pal::Value internalSubtitles() const;
  double subtitleOffset() const;
  pal::Ref<pal::Object> currentSubtitle() const;

 protected:
  explicit ZNPPlayer(pal::Ref<pal::Object> outputObject = nullptr);

 private:
  void sendPlayerAction(const std::string& actionType, const pal::Value& payload = {});

  pal::Ref<pal::Object> outputObject_;
  bool enableHardwareAcceleration_ = true;
  mutable std::mutex mutex_;  // guards the two weak references
  pal::Weak<ZNPPlayerDelegate> delegate_;
  pal::Weak<ZNPPlayerController> playerController_;
};
