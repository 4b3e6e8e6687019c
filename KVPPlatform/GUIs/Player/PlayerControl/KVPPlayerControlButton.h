#pragma once
// KVPPlayerControlButton: the hover button of a control-bar button element: momentary-change, borderless,
// images per status from the bundle's "ico_toolplayer_<stem>_normal|hover|highlight" images, a tooltip and
// a report action name. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "KVPView/Cell/MZRHoverButton.h"

class KVPPlayerControlButton : public MZRHoverButton {
 public:
  // The platform's focus-ring types.
  enum class FocusRingType { Default = 0, None = 1, Exterior = 2 };

  explicit KVPPlayerControlButton(pal::Rect frame = {});

  // A 20 x 20 button of momentary-change type that sends action to target (held weakly).
  static pal::Ref<KVPPlayerControlButton> buttonWithTarget(const pal::Ref<pal::Object>& target,
                                                           std::string action);

  // The normal, hover and pressed images of the stem (a missing image leaves that status without one),
  // the localized tooltip of the English key, and the report action name. The disabled status keeps no
  // image of its own: the cell dims the normal image.
  void applyLook(std::string_view imageStem,
                 std::string_view toolTipKey,
                 const std::string& reportActionName);

  // "ico_toolplayer_" + stem + suffix.
  static std::string imageName(std::string_view stem, std::string_view suffix);

  const std::optional<std::string>& toolTip() const { return toolTip_; }
  void setToolTip(std::optional<std::string> toolTip) { toolTip_ = std::move(toolTip); }
  FocusRingType focusRingType() const { return focusRingType_; }
  void setFocusRingType(FocusRingType type) { focusRingType_ = type; }

  std::string className() const override { return "KVPPlayerControlButton"; }

 private:
  std::optional<std::string> toolTip_;
  FocusRingType focusRingType_{FocusRingType::Default};
};
