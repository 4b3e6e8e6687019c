#pragma once
// KVPInfoLabel: a text label of the information windows, with the tool tip a desktop host shows over it and
// sizing to fit its text.

#include <optional>
#include <string>

#include "pal/ui/TextField.h"

class KVPInfoLabel : public pal::TextField {
 public:
  explicit KVPInfoLabel(pal::Rect frame = {}) : pal::TextField(frame) {}

  // No value: no tool tip.
  const std::optional<std::string>& toolTip() const { return toolTip_; }
  void setToolTip(std::optional<std::string> toolTip) { toolTip_ = std::move(toolTip); }
  // The frame takes the size of the text in the label's font; the origin stays.
  void sizeToFit() { setFrameSize(intrinsicContentSize()); }

  std::string className() const override { return "KVPInfoLabel"; }

 private:
  std::optional<std::string> toolTip_;
};
