#pragma once
// KVPPlaylistToolBarButton: a hover button of the playlist toolbar that keeps its tool-tip text for the
// host to show.

#include <optional>
#include <string>

#include "KVPView/Cell/MZRHoverButton.h"

class KVPPlaylistToolBarButton : public MZRHoverButton {
 public:
  using MZRHoverButton::MZRHoverButton;

  const std::optional<std::string>& toolTip() const { return toolTip_; }
  void setToolTip(std::optional<std::string> toolTip) { toolTip_ = std::move(toolTip); }

  std::string className() const override { return "KVPPlaylistToolBarButton"; }

 private:
  std::optional<std::string> toolTip_;
};
