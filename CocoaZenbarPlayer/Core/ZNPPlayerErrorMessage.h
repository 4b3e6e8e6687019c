#pragma once
// ZNPPlayerErrorMessage: reports an error, for one component (by component key) or for all of them.

#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMessage.h"
#include "pal/foundation/Error.h"

class ZNPPlayerErrorMessage : public ZNPPlayerMessage {
 public:
  // Use messageWithError, which refuses a null error.
  explicit ZNPPlayerErrorMessage(pal::Ref<pal::Error> error);
  static pal::Ref<ZNPPlayerErrorMessage> messageWithError(pal::Ref<pal::Error> error);

  const pal::Ref<pal::Error>& error() const { return error_; }
  // The component the error concerns; absent means every component.
  const std::optional<std::string>& componentKey() const { return componentKey_; }
  void setComponentKey(std::optional<std::string> key) { componentKey_ = std::move(key); }

  bool respondsToComponent(const ZNPPlayerComponent& component) const override;

 private:
  pal::Ref<pal::Error> error_;
  std::optional<std::string> componentKey_;
};
