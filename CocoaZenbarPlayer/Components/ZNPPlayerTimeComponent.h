#pragma once
// ZNPPlayerTimeComponent: the abstract time component (seek action; currentTime and mediaDuration
// properties, in milliseconds). A write of currentTime becomes a seek.

#include <cstdint>
#include <functional>

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerTimeComponent : public ZNPPlayerComponent {
 public:
  using CompletionHandler = std::function<void(bool finished)>;

  ZNPPlayerTimeComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void seekWithAction(const pal::Ref<ZNPPlayerAction>& action);

  virtual std::int64_t duration() const;
  virtual std::int64_t currentTime() const;

  // Sends a seek whose payload is the target time in milliseconds (an integer). Tolerances greater than 0
  // and the handler travel in the action's user info under ZNPPlayerPayloadToleranceBeforeTimeKey,
  // ZNPPlayerPayloadToleranceAfterTimeKey and ZNPPlayerPayloadHandlerKey (a ZNPPlayerCompletionHandler).
  void seekToTime(std::int64_t time, CompletionHandler handler = {});
  void seekToTime(std::int64_t time,
                  std::int64_t toleranceBefore,
                  std::int64_t toleranceAfter,
                  CompletionHandler handler = {});

  // The current-time key sends a seek with the value as payload.
  void setValueForPropertyKey(const pal::Value& value, std::string_view key) override;
  // "mediaDuration" answers duration.
  pal::Value valueForKey(std::string_view key) const override;
};
