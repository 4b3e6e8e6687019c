#pragma once
// KVPPlayerSettingWindow: the effects panel's window: a small child window of the player window whose
// content is one view controller at a time; every switch of controller resizes the panel around its fixed
// bottom-left corner. Main thread only.

#include <functional>

#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "pal/ui/ViewController.h"

class KVPPlayerSettingWindow : public KVPScreenWindow {
 public:
  static pal::Ref<KVPPlayerSettingWindow> make(pal::Size contentSize);
  KVPPlayerSettingWindow(PrivateTag tag, pal::Size contentSize) : KVPScreenWindow(tag, contentSize) {}

  const pal::Ref<pal::ViewController>& contentViewController() const { return contentViewController_; }
  // The same controller again does nothing. Replacing a controller first moves the frame, animated, to the
  // new view's size with the origin kept; the first controller goes in without a frame change.
  void setContentViewController(const pal::Ref<pal::ViewController>& controller);

  // The window the panel is a child of (held weakly); no value once detached.
  pal::Ref<pal::Window> parentWindow() const { return parentWindow_.lock(); }
  // Makes the panel a child window of the parent (nullptr detaches it). On a desktop the panel then stays
  // above the parent with its bottom-left corner at the point the anchor answers, in the parent's base
  // coordinates, asked again whenever either window moves or changes size; without an anchor it stays at
  // the parent's content origin.
  void setParentWindow(const pal::Ref<pal::Window>& parent, std::function<pal::Point()> anchor = {});

  std::string className() const override { return "KVPPlayerSettingWindow"; }

 private:
  pal::Ref<pal::ViewController> contentViewController_;
  pal::Weak<pal::Window> parentWindow_;
};
