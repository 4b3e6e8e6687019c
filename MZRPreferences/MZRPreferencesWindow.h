#pragma once
// MZRPreferencesWindow: the preferences window. It adds to the headless pal::Window a place on the screen
// (frame origin, y up) and the frame calls the window controller sizes it with: the frame that fits a content
// rectangle, and setting the whole frame with or without animation. Main thread only.

#include "pal/ui/Toolbar.h"
#include "pal/ui/ToolbarView.h"
#include "pal/ui/Window.h"

class MZRPreferencesWindow : public pal::Window {
 public:
  static pal::Ref<MZRPreferencesWindow> make(pal::Size contentSize, unsigned styleMask);
  MZRPreferencesWindow(PrivateTag tag, pal::Size contentSize) : pal::Window(tag, contentSize, 1) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // The title the title bar shows: the title, or the selected page's label while the title is empty.
  std::string displayedTitle() const;

  // The toolbar the window shows between its title bar and its content (held weakly).
  pal::Ref<pal::Toolbar> toolbar() const { return toolbarView_->toolbar(); }
  void setToolbar(const pal::Ref<pal::Toolbar>& toolbar) { toolbarView_->setToolbar(toolbar); }
  // The band that draws the toolbar's items and takes clicks on them (frame width x toolbar height).
  const pal::Ref<pal::ToolbarView>& toolbarView() const;
  // The desktop host shows the toolbar view in the band above the content.
  pal::View* toolbarBandView() const override { return toolbarView().get(); }
  // The whole window as a user sees it: title bar with the displayed title, the toolbar band, and the
  // content as last displayed. At the backing scale.
  pal::Ref<pal::Image> frameImage() const;

  // The frame in screen coordinates: the origin set last, the size of title bar, toolbar and content.
  pal::Rect screenFrame() const;
  // The frame whose content area (below title bar and visible toolbar) is the rectangle.
  pal::Rect frameRectForContentRect(pal::Rect contentRect) const;
  // Moves and resizes the window. A headless window takes the final frame at once; whether the change was
  // asked to animate is kept for the host (and tests).
  void setFrame(pal::Rect frame, bool display, bool animate);
  bool lastFrameChangeAnimated() const { return lastAnimated_; }

  // Where a desktop shows the window: centred over the reference window's content (or on the screen when
  // the desktop cannot tell where that is). Headless the origin stays as it is.
  void centerOverWindow(const pal::Window* reference);

  // On screen: false until ordered front (and again after a close).
  bool isOnScreen() const { return onScreen_ && isVisible(); }
  // Also shows it on the desktop, where a host is installed, titled with the displayed title.
  void orderFront();

  std::string className() const override { return "MZRPreferencesWindow"; }

 private:
  double decorationHeight() const;

  std::string title_;
  pal::Ref<pal::ToolbarView> toolbarView_ = std::make_shared<pal::ToolbarView>(pal::Rect{});
  pal::Point origin_;
  bool lastAnimated_{false};
  bool onScreen_{false};
  bool placed_{false};  // centred by the program; otherwise the desktop places the window
};
