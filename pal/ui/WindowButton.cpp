/*
 * Keeps a button's hover state and paints it. Without a group query, updateTrackingAreas installs
 * a tracking area whose enter and exit events set mouseInside_ and ask for a redraw. With a query,
 * no such area is added and isMouseInGroup takes the query's answer instead. drawRect uses that
 * answer for both the disc's colour and the symbol.
 */
#include "pal/ui/WindowButton.h"

#include "pal/ui/BezierPath.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/Window.h"

namespace pal {

WindowButton::WindowButton(WindowButtonKind kind) : Button(Rect({0, 0}, kSize)), kind_(kind) {
  setBordered(false);
  setButtonType(ButtonType::MomentaryChange);
  setImagePosition(CellImagePosition::ImageOnly);
}

bool WindowButton::isMouseInGroup() const {
  return mouseInGroup_ ? mouseInGroup_(*this) : mouseInside_;
}

void WindowButton::updateTrackingAreas() {
  // hoverArea_ is weak, so the lock is null before the first area exists or once it is gone.
  // Removing the old area first keeps repeated calls from piling up areas.
  if (const Ref<TrackingArea> previous = hoverArea_.lock()) {
    removeTrackingArea(previous.get());
  }
  if (!mouseInGroup_) {
    const Ref<TrackingArea> area = TrackingArea::make(
        Rect(), TrackingMouseEnteredAndExited | TrackingActiveAlways | TrackingInVisibleRect,
        sharedFrom<WindowButton>());
    addTrackingArea(area);
    hoverArea_ = area;
  }
  Button::updateTrackingAreas();
}

void WindowButton::mouseEntered(const Event& event) {
  // The null test matters: without it, an event with no area would equal an expired hoverArea_.
  // Events from other areas go to Button.
  if (event.trackingArea() && event.trackingArea() == hoverArea_.lock()) {
    mouseInside_ = true;
    setNeedsDisplay(true);
    return;
  }
  Button::mouseEntered(event);
}

void WindowButton::mouseExited(const Event& event) {
  if (event.trackingArea() && event.trackingArea() == hoverArea_.lock()) {
    mouseInside_ = false;
    setNeedsDisplay(true);
    return;
  }
  Button::mouseExited(event);
}

namespace {

Color colourOf(WindowButtonKind kind) {
  switch (kind) {
    case WindowButtonKind::Close:
      return Color::deviceRGB(1, 0x5f / 255.0, 0x57 / 255.0);
    case WindowButtonKind::Miniaturize:
      return Color::deviceRGB(1, 0xbd / 255.0, 0x2e / 255.0);
    case WindowButtonKind::Zoom:
      return Color::deviceRGB(0x28 / 255.0, 0xc8 / 255.0, 0x40 / 255.0);
  }
  return Color::grayColor();
}

}  // namespace

void WindowButton::drawRect(Rect /*dirtyRect*/) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context) {
    return;
  }
  const Rect b = bounds();
  // At kSize, 14 by 16, the side is 14 - 2 = 12, so the centred disc runs from (1, 2) to (13, 14).
  const double side = std::min(b.width(), b.height()) - 2;
  const Rect disc(b.midX() - side / 2, b.midY() - side / 2, side, side);
  const bool inGroup = isMouseInGroup();
  const Window* host = window();
  const bool lit = isEnabled() && (inGroup || (host && host->isKeyWindow()));
  context->saveGraphicsState();
  context->setFillColor(lit ? colourOf(kind_) : Color::deviceWhite(0.8));
  BezierPath::withOvalInRect(disc).fill(*context);
  if (isEnabled() && (inGroup || cell()->isHighlighted())) {
    // For a 12-point disc r is 3, so the symbol spans 6 points around the centre.
    const double r = side / 4;
    const Point c{disc.midX(), disc.midY()};
    BezierPath symbol;
    switch (kind_) {
      case WindowButtonKind::Close:
        symbol.moveTo({c.x - r, c.y - r});
        symbol.lineTo({c.x + r, c.y + r});
        symbol.moveTo({c.x - r, c.y + r});
        symbol.lineTo({c.x + r, c.y - r});
        break;
      case WindowButtonKind::Miniaturize:
        symbol.moveTo({c.x - r, c.y});
        symbol.lineTo({c.x + r, c.y});
        break;
      case WindowButtonKind::Zoom:
        symbol.moveTo({c.x - r, c.y});
        symbol.lineTo({c.x + r, c.y});
        symbol.moveTo({c.x, c.y - r});
        symbol.lineTo({c.x, c.y + r});
        break;
    }
    symbol.setLineWidth(1.2);
    context->setStrokeColor(Color::deviceWhite(0, 0.6));
    symbol.stroke(*context);
  }
  context->restoreGraphicsState();
}

}  // namespace pal
