#include "MZRPreferences/MZRPreferencesWindow.h"

#include <algorithm>

pal::Ref<MZRPreferencesWindow> MZRPreferencesWindow::make(pal::Size contentSize, unsigned styleMask) {
  auto window = std::make_shared<MZRPreferencesWindow>(PrivateTag{}, contentSize);
  window->setStyleMask(styleMask);
  window->setContentView(std::make_shared<pal::View>(pal::Rect(pal::Point{}, contentSize)));
  return window;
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
  double decoration = decorationHeight();
  origin_ = frame.origin;
  setContentSize(pal::Size{std::max(0.0, frame.size.width), std::max(0.0, frame.size.height - decoration)});
  lastAnimated_ = animate;
  if (display) {
    this->display();
  }
}
