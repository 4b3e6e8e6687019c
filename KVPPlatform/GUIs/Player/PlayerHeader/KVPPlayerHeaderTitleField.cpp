#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderTitleField.h"

#include <cmath>

#include "pal/ui/GraphicsContext.h"

namespace {

constexpr double kSideMargin = 2;

pal::Rect shifted(pal::Rect rect, double dx, double dy) {
  rect.origin.x += dx;
  rect.origin.y += dy;
  return rect;
}

}  // namespace

void KVPPlayerHeaderTitleField::setAttributedTitle(Title title) {
  title_ = std::move(title);
  setStringValue(title_.text.string());
  setNeedsDisplay(true);
}

void KVPPlayerHeaderTitleField::drawRect(pal::Rect) {
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context || title_.text.isEmpty()) {
    return;
  }
  // One line, centred in the height, then raised by the baseline offset.
  const pal::Rect inset = bounds().inset(kSideMargin, 0);
  const double lineHeight = title_.text.size().height;
  const pal::Rect textRect{inset.origin.x,
                           inset.origin.y + (inset.size.height - lineHeight) / 2 + title_.baselineOffset,
                           inset.size.width, lineHeight};
  const Shadow& shadow = title_.shadow;
  if (shadow.color.alpha > 0) {
    // A blur spreads the shadow's ink: copies around the offset, each with a share of the colour, stand in
    // for it.
    const int reach = static_cast<int>(std::ceil(shadow.blurRadius / 2));
    const int copies = (2 * reach + 1) * (2 * reach + 1);
    pal::TextAttributes attributes = title_.text.attributes();
    attributes.foregroundColor = shadow.color.withAlphaComponent(shadow.color.alpha * 2 / (copies + 1));
    const pal::AttributedString ink(title_.text.string(), attributes);
    for (int dx = -reach; dx <= reach; ++dx) {
      for (int dy = -reach; dy <= reach; ++dy) {
        ink.drawInRect(*context, shifted(textRect, shadow.offset.width + dx, shadow.offset.height + dy));
      }
    }
  }
  title_.text.drawInRect(*context, textRect);
}
