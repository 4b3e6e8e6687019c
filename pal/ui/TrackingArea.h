#pragma once
// pal::TrackingArea: a rectangle of a view in which the window reports the mouse entering, leaving and
// moving to an owner, with the platform's option bits. A view holds its areas; the window keeps the
// inside-or-outside state of each as the mouse moves.

#include <optional>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"
#include "pal/ui/Geometry.h"

namespace pal {

class Responder;

enum TrackingAreaOptions : unsigned {
  TrackingMouseEnteredAndExited = 0x01,
  TrackingMouseMoved = 0x02,
  TrackingCursorUpdate = 0x04,
  TrackingActiveWhenFirstResponder = 0x10,
  TrackingActiveInKeyWindow = 0x20,
  TrackingActiveInActiveApp = 0x40,
  TrackingActiveAlways = 0x80,
  TrackingAssumeInside = 0x100,
  TrackingInVisibleRect = 0x200,
  TrackingEnabledDuringMouseDrag = 0x400,
};

class TrackingArea : public Object {
 public:
  // rect is in the view's bounds coordinates (ignored with TrackingInVisibleRect). The owner is held
  // weakly; events for an owner that has gone are dropped. Throws pal::InvalidArgumentException when
  // options name no event type or not exactly one of the four "active" options.
  static Ref<TrackingArea> make(Rect rect,
                                unsigned options,
                                const Ref<Responder>& owner,
                                std::optional<Value> userInfo = std::nullopt);

  Rect rect() const { return rect_; }
  unsigned options() const { return options_; }
  Ref<Responder> owner() const { return owner_.lock(); }
  const std::optional<Value>& userInfo() const { return userInfo_; }

  // Whether the window last found the mouse inside (kept by the window).
  bool isMouseInside() const { return inside_; }
  void setMouseInside(bool inside) { inside_ = inside; }
  // Whether the window has seen the area since it was added to a view (kept by the window).
  bool isInstalled() const { return installed_; }
  void setInstalled(bool installed) { installed_ = installed; }

  std::string className() const override { return "pal::TrackingArea"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  TrackingArea(PrivateTag, Rect rect, unsigned options, Weak<Responder> owner, std::optional<Value> userInfo);

 private:
  Rect rect_;
  unsigned options_;
  Weak<Responder> owner_;
  std::optional<Value> userInfo_;
  bool inside_ = false;
  bool installed_ = false;
};

}  // namespace pal
