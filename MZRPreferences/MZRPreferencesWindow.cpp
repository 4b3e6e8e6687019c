/*
 * Gives the headless window a screen origin, a title that can follow the selected toolbar item,
 * and a picture of the whole window. Sizes flow from outside in: setFrame takes a whole frame,
 * subtracts the title bar and toolbar height, and hands the rest to the base class as the content
 * size. The origin is kept here; centerOverWindow computes it before the window is shown, and
 * orderFront then passes it to the host.
 */
#include "MZRPreferences/MZRPreferencesWindow.h"

#include <algorithm>
#include <optional>

#include "pal/ui/AttributedString.h"
#include "pal/ui/Gradient.h"
#include "pal/ui/WindowHost.h"

pal::Ref<MZRPreferencesWindow> MZRPreferencesWindow::make(pal::Size contentSize, unsigned styleMask) {
  auto window = std::make_shared<MZRPreferencesWindow>(PrivateTag{}, contentSize);
  window->setStyleMask(styleMask);
  window->setContentView(std::make_shared<pal::View>(pal::Rect(pal::Point{}, contentSize)));
  // The desktop's light window background, which the pages' own grey boxes and headers match.
  window->setBackgroundColor(pal::Color::deviceWhite(0.93));
  return window;
}

std::string MZRPreferencesWindow::displayedTitle() const {
  if (!title_.empty()) {
    return title_;
  }
  const pal::Ref<pal::Toolbar> bar = toolbar();
  if (!bar || !bar->selectedItemIdentifier()) {
    return {};
  }
  const pal::Ref<pal::ToolbarItem> item = bar->itemWithIdentifier(*bar->selectedItemIdentifier());
  return item ? item->label() : std::string();
}

void MZRPreferencesWindow::orderFront() {
  // Read before onScreen_ is set, because isOnScreen depends on it. The host gets the origin only
  // when the window goes from hidden to shown and centerOverWindow has placed it, so a shown
  // window is not moved.
  const bool wasOnScreen = isOnScreen();
  onScreen_ = true;
  pal::Window::setTitle(displayedTitle());
  pal::Window::orderFront();
  if (pal::WindowHost* host = pal::Window::host(); host && placed_ && !wasOnScreen) {
    host->frameOriginChanged(*this, origin_);
  }
}

void MZRPreferencesWindow::centerOverWindow(const pal::Window* reference) {
  pal::WindowHost* host = pal::Window::host();
  if (!host) {
    return;
  }
  std::optional<pal::Rect> over = reference ? host->contentFrameOnScreen(*reference) : std::nullopt;
  if (!over) {
    over = host->screenVisibleFrame(this);
  }
  if (!over) {
    return;
  }
  const pal::Size size = frame().size;
  // Half of the spare space goes on each side: a window 400 wide over an area that starts at x 100
  // and is 1000 wide gets x = 100 + 300 = 400.
  origin_ = pal::Point{over->minX() + (over->width() - size.width) * 0.5,
                       over->minY() + (over->height() - size.height) * 0.5};
  placed_ = true;
}

const pal::Ref<pal::ToolbarView>& MZRPreferencesWindow::toolbarView() const {
  // The band is fitted on each read, since the width and the toolbar's visibility can change
  // between reads; a hidden toolbar gives height 0.
  const pal::Rect band{0, 0, frame().size.width, isToolbarVisible() ? toolbarHeight() : 0};
  if (toolbarView_->frame() != band) {
    toolbarView_->setFrame(band);
  }
  return toolbarView_;
}

pal::Ref<pal::Image> MZRPreferencesWindow::frameImage() const {
  const pal::Rect whole = frame();
  const double scale = backingScaleFactor();
  auto context = pal::GraphicsContext::makeBitmap(whole.size, scale);
  const pal::Size content = contentSize();
  context->setFillColor(backgroundColor());
  context->fillRect(whole);
  if (const pal::Ref<pal::Image> backing = backingImage()) {
    context->drawImage(*backing, pal::Rect{0, 0, content.width, content.height});
  }
  // The y where the next band starts, growing upward. With content 120 high, a toolbar of 56 and a
  // whole height of 198, the title bar starts at 176 and is 22 high.
  double top = content.height;
  if (isToolbarVisible()) {
    const pal::Ref<pal::ToolbarView>& band = toolbarView();
    if (const pal::Ref<pal::Image> items = band->cacheDisplayInRect(band->bounds(), scale)) {
      context->drawImage(*items, pal::Rect{0, top, band->frame().width(), band->frame().height()});
    }
    top += band->frame().height();
  }
  if (top < whole.height()) {
    // The title bar: a light band with a hairline below and the title centred in it.
    const pal::Rect bar{0, top, whole.width(), whole.height() - top};
    context->setFillColor(pal::Color::deviceWhite(0.86));
    context->fillRect(bar);
    context->setFillColor(pal::Color::deviceWhite(0.72));
    context->fillRect(pal::Rect{0, top, whole.width(), 1});
    pal::TextAttributes attributes;
    attributes.font = pal::Font::boldSystemFont(13);
    attributes.foregroundColor = pal::Color::deviceWhite(0.15);
    attributes.paragraphStyle.alignment = pal::TextAlignment::Center;
    attributes.paragraphStyle.lineBreakMode = pal::LineBreakMode::ByTruncatingTail;
    const pal::AttributedString title(displayedTitle(), attributes);
    const double height = title.size().height;
    title.drawInRect(*context, pal::Rect{8, bar.midY() - height / 2, bar.width() - 16, height});
  }
  return context->makeImage();
}

double MZRPreferencesWindow::decorationHeight() const {
  return frame().size.height - contentSize().height;
}

pal::Rect MZRPreferencesWindow::screenFrame() const {
  return pal::Rect(origin_, frame().size);
}

pal::Rect MZRPreferencesWindow::frameRectForContentRect(pal::Rect contentRect) const {
  contentRect.size.height += decorationHeight();
  return contentRect;
}

void MZRPreferencesWindow::setFrame(pal::Rect frame, bool display, bool animate) {
  // Measured before the content size changes; a frame lower than this height gives content of
  // height 0, not a negative one.
  double decoration = decorationHeight();
  origin_ = frame.origin;
  setContentSize(pal::Size{std::max(0.0, frame.size.width), std::max(0.0, frame.size.height - decoration)});
  lastAnimated_ = animate;
  // A page switch sizes the window: the desktop's title follows the selected page.
  pal::Window::setTitle(displayedTitle());
  if (display) {
    this->display();
  }
}
