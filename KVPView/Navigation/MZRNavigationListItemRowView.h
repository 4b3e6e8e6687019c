#pragma once
// MZRNavigationListItemRowView: a table row that paints a hover background while the mouse is over it
// (only when it has a hover colour).

#include <optional>

#include "pal/ui/Color.h"
#include "pal/ui/TableRowView.h"
#include "pal/ui/TrackingArea.h"

class MZRNavigationListItemRowView : public pal::TableRowView {
 public:
  explicit MZRNavigationListItemRowView(pal::Rect frame = {}) : pal::TableRowView(frame) {}

  bool isHovered() const { return hovered_; }
  // Redraws only when the value changes.
  void setHovered(bool hovered);
  const std::optional<pal::Color>& hoverBackgroundColor() const { return hoverBackgroundColor_; }
  void setHoverBackgroundColor(std::optional<pal::Color> color) { hoverBackgroundColor_ = color; }
  const pal::Ref<pal::TrackingArea>& trackingArea() const { return trackingArea_; }

  // Replaces the row's tracking area: one over the bounds (entered and exited, moved, key window) when
  // there is a hover colour, none otherwise.
  void updateTrackingAreas() override;
  void viewWillMoveToWindow(pal::Window* newWindow) override;
  void mouseEntered(const pal::Event& event) override;
  void mouseExited(const pal::Event& event) override;
  void mouseMoved(const pal::Event& event) override;
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "MZRNavigationListItemRowView"; }

 private:
  bool hovered_ = false;
  std::optional<pal::Color> hoverBackgroundColor_;
  pal::Ref<pal::TrackingArea> trackingArea_;
};
