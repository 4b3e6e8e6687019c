/*
 * Lays the header, the grid and the toolbar out in one horizontal band, in one of two ways chosen
 * by comparing the superview's width with the width the band needs. The base layout runs first,
 * and nothing further happens unless the container, its superview, its document view and the three
 * views are there. Each branch sets the container's size first, then the document's, then the
 * header's, and the grid is placed from the header's frame, so the steps can't be reordered. The
 * toolbar comes last because it hangs on the grid's final frame.
 */
#include "KVPPlatform/GUIs/Playlist/DisplayMode/KVPPlaylistViewDisplaySingleLineMode.h"

#include <algorithm>

void KVPPlaylistViewDisplaySingleLineMode::performLayout() {
  KVPPlaylistViewDisplayMode::performLayout();
  auto container = elementsContainer();
  auto elements = displayElements();
  if (!container || !container->superview() || !container->documentView() || !elements) {
    return;
  }
  pal::View& document = *container->documentView();
  const pal::Ref<pal::View> header = elements->headerFixView();
  const pal::Ref<pal::View> list = elements->listView();
  const pal::Ref<pal::View> toolbar = elements->toolbarView();
  if (!header || !list || !toolbar) {
    return;
  }
  auto* listScroll = dynamic_cast<pal::ScrollView*>(list.get());
  const double gridWidth =
      listScroll && listScroll->documentView() ? listScroll->documentView()->frame().size.width : 0;
  const double superWidth = container->superview()->frame().size.width;
  // The fixed parts add up to 213, so a 500 wide grid needs 713.
  const double needed = gridWidth + kHeaderWidth + kHeaderGap + 2 * kSideMargin;
  const double headerHeight = header->frame().size.height;
  const double listHeight = list->frame().size.height;

  if (superWidth > needed) {
    container->setFrameSize({superWidth, container->frame().size.height});
    document.setFrame(container->bounds());
    const double midY = container->bounds().midY();
    // With 713 needed in 900, x0 is 93.5: the header starts at 123.5, the grid at 276.5 and ends
    // at 776.5, which leaves 123.5 on the right as well.
    const double x0 = (superWidth - needed) / 2;
    header->setFrame({x0 + kSideMargin, midY + kHeaderRaise - headerHeight / 2, kHeaderWidth, headerHeight});
    const pal::Rect headerFrame = header->frame();
    list->setFrame(
        {headerFrame.maxX() + kHeaderGap, headerFrame.midY() - listHeight / 2, gridWidth, listHeight});
    toolbar->setHidden(true);
  } else {
    const double extra = std::min(kMaxBandScroll, needed - superWidth);
    container->setFrameSize({superWidth - kSideMargin, container->frame().size.height});
    const pal::Rect bounds = container->bounds();
    document.setFrameSize({bounds.size.width + extra, bounds.size.height});
    const double midY = bounds.midY();
    const pal::Rect visible = container->documentVisibleRect();
    const double vx = visible.origin.x;
    const double vmax = visible.maxX();
    // The header's right edge stays at 170 in document coordinates: unscrolled it is 30 + 140, and
    // scrolled by 50 it is 50 + 120.
    header->setFrame({std::max(vx, kSideMargin), midY + kHeaderRaise - headerHeight / 2,
                      kHeaderWidth + std::min(0.0, kSideMargin - vx), headerHeight});
    const pal::Rect headerFrame = header->frame();
    list->setFrame({headerFrame.maxX() + kHeaderGap, headerFrame.midY() - listHeight / 2,
                    vmax - headerFrame.maxX() - kHeaderGap, listHeight});
    toolbar->setHidden(false);
  }
  const pal::Rect listFrame = list->frame();
  const double right = std::min(container->documentVisibleRect().maxX(), listFrame.maxX());
  toolbar->setFrameOrigin({right - toolbar->frame().size.width, listFrame.maxY() + kToolbarGap});
  toolbar->setAutoresizingMask(pal::ViewMinXMargin | pal::ViewMaxYMargin);
}
