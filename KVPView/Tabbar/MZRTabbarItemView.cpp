/*
 * Keeps a tab's state flags and draws its item. Bar and item are held weakly and locked for each
 * use: without a bar the position queries answer pal::NotFound or false, and without an item
 * drawing ends after the base class. The flags only request a redraw here; the drawing below
 * doesn't read them.
 */
#include "KVPView/Tabbar/MZRTabbarItemView.h"

#include <algorithm>
#include <cmath>

#include "KVPView/Tabbar/MZRTabbar.h"
#include "pal/ui/GraphicsContext.h"

MZRTabbarItemView::MZRTabbarItemView() : pal::View(pal::Rect()) {}

std::size_t MZRTabbarItemView::index() const {
  const pal::Ref<MZRTabbar> bar = tabbar();
  return bar ? bar->indexOfTabbarItem(tabbarItem().get()) : pal::NotFound;
}

bool MZRTabbarItemView::isFirstItemView() const {
  const pal::Ref<MZRTabbar> bar = tabbar();
  return bar && bar->firstItemView().get() == this;
}

bool MZRTabbarItemView::isLastItemView() const {
  const pal::Ref<MZRTabbar> bar = tabbar();
  return bar && bar->lastItemView().get() == this;
}

void MZRTabbarItemView::setSelected(bool selected, bool /*animated*/) {
  // An unchanged value requests no redraw.
  if (selected_ != selected) {
    selected_ = selected;
    setNeedsDisplay(true);
  }
}

void MZRTabbarItemView::setHighlighted(bool highlighted, bool /*animated*/) {
  if (highlighted_ != highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay(true);
  }
}

void MZRTabbarItemView::setMouseovered(bool mouseovered, bool /*animated*/) {
  if (mouseovered_ != mouseovered) {
    mouseovered_ = mouseovered;
    setNeedsDisplay(true);
  }
}

void MZRTabbarItemView::updateContents(MZRTabbarItem* /*item*/) {
  setNeedsDisplay(true);
}

void MZRTabbarItemView::removeFromTabbar() {
  const pal::Ref<MZRTabbarItem> item = tabbarItem();
  // The link is cleared before the item leaves, so tabbarItem() is already null while the bar
  // removes it. The local reference keeps the item alive for the call.
  tabbarItem_.reset();
  if (item) {
    item->removeFromTabbar();
  }
}

void MZRTabbarItemView::setTabbarItem(const pal::Ref<MZRTabbarItem>& item) {
  // An expired item locks to null, so passing nullptr after the item has gone returns here without
  // updateContents.
  if (tabbarItem() == item) {
    return;
  }
  tabbarItem_ = item;
  updateContents(item.get());
}

void MZRTabbarItemView::drawRect(pal::Rect dirtyRect) {
  pal::View::drawRect(dirtyRect);
  const pal::Ref<MZRTabbarItem> item = tabbarItem();
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!item || !context) {
    return;
  }
  if (item->backgroundColor()) {
    context->saveGraphicsState();
    context->setFillColor(*item->backgroundColor());
    context->fillRect(dirtyRect);
    context->restoreGraphicsState();
  }
  const pal::Rect b = bounds();
  const pal::Size content = item->contentSize();
  // The width is capped to the bounds, the height isn't. With bounds 100 by 30 at the origin and
  // content 61 by 17, x is 50 - 31 = 19 and y is 15 - 9 = 6.
  const double w = std::min(b.width(), content.width);
  const double h = content.height;
  const pal::Rect titleRect(b.midX() - std::ceil(w / 2), b.midY() - std::ceil(h / 2), std::ceil(w),
                            std::ceil(h));
  pal::AttributedString(item->title(), item->attributes())
      .drawWithRect(*context, titleRect,
                    pal::StringDrawingUsesLineFragmentOrigin | pal::StringDrawingTruncatesLastVisibleLine);
}

std::string MZRTabbarItemView::description() const {
  return pal::View::description() + "<frame: " + frame().toString() +
         ">, <highlighted: " + std::to_string(highlighted_ ? 1 : 0) +
         ">, <selected: " + std::to_string(selected_ ? 1 : 0) +
         ">, <mouseovered: " + std::to_string(mouseovered_ ? 1 : 0) + ">";
}
