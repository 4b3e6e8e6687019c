#pragma once
// KVPPlayerControlFieldView: the floating control bar of the player scene. It keeps its centre at a fixed
// fraction of the window size (its anchor), stays inside a margin from the window's edges, can be dragged
// anywhere within them, and keeps the anchor in the preferences from one opening of the scene to the next.
// Main thread only.

#include <optional>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlLayout.h"
#include "KVPPlatform/GUIs/Player/PlayerWindowNotifications.h"
#include "KVPView/View/MZRTrackingObjectContainer.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Geometry.h"

class KVPPlayerControlFieldView : public MZRTrackingObjectContainer {
 public:
  // Tracking options 35 (entered and exited, moved, active in the key window); observes every window's
  // resize and resign-key notices for as long as the view lives.
  explicit KVPPlayerControlFieldView(pal::Rect frame = {});

  // The margin kept to the window's edges; all four zero reads as 20 on every side (and stores that).
  pal::EdgeInsets padding();
  void setPadding(pal::EdgeInsets padding) { padding_ = padding; }
  // The bar's centre as fractions of the window frame's width and height.
  pal::Point anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(pal::Point anchor) { anchorPoint_ = anchor; }
  // Told the window frame whenever the bar's frame is set or the bar enters a window.
  const pal::Ref<KVPPlayerControlLayout>& layout() const { return layout_; }
  void setLayout(pal::Ref<KVPPlayerControlLayout> layout) { layout_ = std::move(layout); }

  // A drag that starts on the bar never moves the window.
  bool mouseDownCanMoveWindow() const { return false; }

  // The proposed origin clamped into the window less the padding; the lower bounds win in a window too
  // small for the bar and both margins.
  pal::Point validOriginPoint(pal::Point origin);
  // The point is ignored: the bar is placed from its anchor, clamped.
  void setFrameOrigin(pal::Point origin) override;
  // Sets the frame, lets the layout pick its mode for the window, then re-places the bar from its anchor.
  void setFrame(pal::Rect frame) override;
  // Moves the bar by the drag (deltaY grows downwards), clamped; the anchor follows the clamped bar.
  void draggedViewWithDeltaX(double deltaX, double deltaY);
  void updateDragPoint(pal::Point proposedOrigin);
  // Entering a window restores the anchor from the preferences (or the default: centred, bottom edge 100
  // points above the window's); leaving it stores the anchor.
  void viewDidMoveToWindow() override;

  void mouseDown(const pal::Event& event) override;
  void mouseDragged(const pal::Event& event) override;
  // The hover state of the bar's buttons is evaluated again when the own window resizes or resigns key.
  void windowDidResize(const pal::Notification& notification);
  void windowDidResignKey(const pal::Notification& notification);

  // The responder that follows the bar (its view controller), before its superview; held weakly.
  void setViewControllerResponder(const pal::Ref<pal::Responder>& responder) {
    controllerResponder_ = responder;
  }
  pal::Responder* nextResponder() const override;

  std::string className() const override { return "KVPPlayerControlFieldView"; }

 private:
  // The own window's frame, or the zero rectangle without a window.
  pal::Rect windowFrame() const;
  // The origin that puts the bar's centre at the anchor.
  pal::Point originFromAnchor() const;
  // Sets the origin through the base view without re-placing it.
  void setOriginDirectly(pal::Point origin) { pal::View::setFrameOrigin(origin); }
  // An event of the type at the mouse's last place in the window (outside every view when unknown).
  pal::Event currentMouseEvent(pal::EventType type) const;
  bool isOwnWindow(const pal::Notification& notification) const;

  pal::EdgeInsets padding_;
  pal::Point anchorPoint_;
  pal::Ref<KVPPlayerControlLayout> layout_;
  std::optional<pal::Point> lastDragLocation_;
  pal::Weak<pal::Responder> controllerResponder_;
  pal::ObservationToken resizeObservation_;
  pal::ObservationToken resignKeyObservation_;
};
