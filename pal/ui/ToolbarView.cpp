/*
 * Lays out, paints and hit-tests a toolbar's visible items as a centred row of fixed-width cells.
 * Painting, lookup by identifier and mouse presses each take a fresh visibleItems() list and pass
 * its index and size to rectForItemAtIndex, so what is drawn and what can be pressed share one
 * geometry. A null entry still takes up its slot.
 */
#include "pal/ui/ToolbarView.h"

#include <algorithm>

#include "pal/ui/AttributedString.h"
#include "pal/ui/BezierPath.h"
#include "pal/ui/Event.h"
#include "pal/ui/GraphicsContext.h"

namespace pal {

namespace {

constexpr double kLabelHeight = 16;
constexpr double kImageLabelGap = 2;
constexpr double kSelectionRadius = 6;

}  // namespace

void ToolbarView::setToolbar(const Ref<Toolbar>& toolbar) {
  toolbar_ = toolbar;
  setNeedsDisplay(true);
}

// Half the group's width is taken from the middle: with bounds 400 wide from x 0 and 3 items, left
// is 200 - 108 = 92 and item 1 starts at 164. Too many items spill over both edges equally.
Rect ToolbarView::rectForItemAtIndex(std::size_t index, std::size_t count) const {
  const Rect area = bounds();
  const double left = area.midX() - kItemWidth * static_cast<double>(count) / 2;
  // The margin of 2 above and below would make a height under 4 negative, hence the clamp to 0.
  return Rect{left + kItemWidth * static_cast<double>(index), area.minY() + 2, kItemWidth,
              std::max(0.0, area.height() - 4)};
}

std::optional<Rect> ToolbarView::rectForItem(const std::string& identifier) const {
  const Ref<Toolbar> toolbar = this->toolbar();
  if (!toolbar) {
    return std::nullopt;
  }
  const auto items = toolbar->visibleItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] && items[i]->itemIdentifier() == identifier) {
      return rectForItemAtIndex(i, items.size());
    }
  }
  return std::nullopt;
}

void ToolbarView::drawRect(Rect) {
  GraphicsContext* context = GraphicsContext::current();
  const Ref<Toolbar> toolbar = this->toolbar();
  if (!context || !toolbar) {
    return;
  }
  const auto items = toolbar->visibleItems();
  const auto& selected = toolbar->selectedItemIdentifier();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Ref<ToolbarItem>& item = items[i];
    if (!item) {
      continue;
    }
    const Rect cell = rectForItemAtIndex(i, items.size());
    const bool isSelected = selected && *selected == item->itemIdentifier();
    if (isSelected) {
      context->setFillColor(Color::deviceWhite(0, 0.1));
      BezierPath::withRoundedRect(cell, kSelectionRadius, kSelectionRadius).fill(*context);
    }
    const double opacity = item->isEnabled() ? 1 : 0.4;
    // Image, gap and label stack to 50, so a cell 56 high leaves 3 above and below.
    const double contentHeight = kImageSide + kImageLabelGap + kLabelHeight;
    const double top = cell.midY() - contentHeight / 2;
    if (const Ref<Image>& image = item->image()) {
      // The 1.0 keeps small images from being enlarged; a 64 x 32 image gets 0.5, becomes 32 x 16
      // and sits 8 below top.
      const double scale = std::min({1.0, kImageSide / image->width(), kImageSide / image->height()});
      const Size size{image->width() * scale, image->height() * scale};
      const Rect dest{cell.midX() - size.width / 2, top + (kImageSide - size.height) / 2, size.width,
                      size.height};
      context->drawImage(*image, dest.integral(), std::nullopt, CompositingOperation::SourceOver, opacity);
    }
    TextAttributes attributes;
    attributes.font = Font::systemFont(11);
    attributes.foregroundColor = Color::deviceWhite(isSelected ? 0.1 : 0.25, opacity);
    attributes.paragraphStyle.alignment = TextAlignment::Center;
    attributes.paragraphStyle.lineBreakMode = LineBreakMode::ByTruncatingTail;
    AttributedString(item->label(), attributes)
        .drawInRect(*context,
                    Rect{cell.minX() + 2, top + kImageSide + kImageLabelGap, cell.width() - 4, kLabelHeight});
  }
}

void ToolbarView::mouseDown(const Event& event) {
  const Ref<Toolbar> toolbar = this->toolbar();
  if (!toolbar) {
    return;
  }
  const Point point = convertPointFromView(event.locationInWindow(), nullptr);
  const auto items = toolbar->visibleItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] && rectForItemAtIndex(i, items.size()).containsMouse(point, true)) {
      // Copied so that the string outlives whatever the click does to the item.
      const std::string identifier = items[i]->itemIdentifier();
      toolbar->clickItem(identifier);
      setNeedsDisplay(true);
      return;
    }
  }
}

}  // namespace pal
