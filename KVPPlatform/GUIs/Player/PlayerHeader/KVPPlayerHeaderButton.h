#pragma once
// KVPPlayerHeaderButton: a hover button of the title bar with the tool tip a desktop host shows over it
// and the label that accessibility tools read.

#include <optional>
#include <string>

#include "KVPView/Cell/MZRHoverButton.h"

class KVPPlayerHeaderButton : public MZRHoverButton {
 public:
  explicit KVPPlayerHeaderButton(pal::Rect frame = {}) : MZRHoverButton(frame) {}

  // No value: no tool tip.
  const std::optional<std::string>& toolTip() const { return toolTip_; }
  void setToolTip(std::optional<std::string> toolTip) { toolTip_ = std::move(toolTip); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

  std::string className() const override { return "KVPPlayerHeaderButton"; }

 private:
  std::optional<std::string> toolTip_;
  std::string accessibilityLabel_;
};
