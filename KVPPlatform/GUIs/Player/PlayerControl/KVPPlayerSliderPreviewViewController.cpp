/*
 * Turns a time into a place over the slider and shows a card or a tip there. The public show calls
 * drop a missing slider and pass the work to the main thread, where the private ones swap the
 * container's content, read the media's duration from the player and move the container. Both
 * modes share one container, so each takes the other's view out before it puts its own in.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderPreviewViewController.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderControlView.h"
#include "pal/dispatch/MainThread.h"
#include "pal/dispatch/RunLoop.h"

KVPPlayerSliderPreviewViewController::KVPPlayerSliderPreviewViewController(
    const std::shared_ptr<KVPPlayerContext>& playerContext)
    : playerContext_(playerContext) {}

void KVPPlayerSliderPreviewViewController::loadView() {
  preImageView_ = std::make_shared<KVPPlayerSliderPreviewView>();
  timeTipsView_ = std::make_shared<KVPPlayerSliderTimeTipsView>();
  auto container = std::make_shared<pal::View>(preImageView_->frame());
  container->addSubview(preImageView_);
  setView(container);
}

const pal::Ref<KVPPlayerSliderPreviewView>& KVPPlayerSliderPreviewViewController::preImageView() {
  // Called for its effect: it makes loadView run, without which the member is still null.
  view();
  return preImageView_;
}

const pal::Ref<KVPPlayerSliderTimeTipsView>& KVPPlayerSliderPreviewViewController::timeTipsView() {
  view();
  return timeTipsView_;
}

std::string KVPPlayerSliderPreviewViewController::timeString(double milliseconds) {
  return KVPPlayerSliderControlView::timeString(milliseconds);
}

std::int64_t KVPPlayerSliderPreviewViewController::mediaDuration() const {
  // Each link from the weak context to the controller may be missing; the result is then 0, which
  // both show methods take as unknown.
  const auto context = playerContext_.lock();
  const auto manager = context ? context->playerManager() : nullptr;
  const auto& controller = manager ? manager->playerController() : nullptr;
  return controller ? controller->valueForPropertyKey(ZNPPlayerMediaDurationPropertyKey).intValue() : 0;
}

void KVPPlayerSliderPreviewViewController::holdInContainer(pal::View& container,
                                                           const pal::Ref<pal::View>& content) {
  if (content->superview() == &container) {
    return;
  }
  // The container must match its content's size, 120 x 90 for the default card and 62 x 22 for the
  // default tip; placeOverSlider sets the final origin.
  container.setFrame(content->frame());
  content->setFrameOrigin({0, 0});
  container.addSubview(content);
}

void KVPPlayerSliderPreviewViewController::placeOverSlider(pal::View& container,
                                                           std::int64_t time,
                                                           std::int64_t duration,
                                                           const pal::View& sliderView,
                                                           double anchorX) {
  const auto context = playerContext_.lock();
  const pal::Ref<pal::View> contentView = context ? context->playerContentView() : nullptr;
  if (!contentView) {
    return;
  }
  const pal::Point origin = contentView->convertPointFromView({0, 0}, &sliderView);
  // The division needs a duration above 0, which both callers check. With time 30000 of 120000 on
  // a slider 400 wide, along is 100: the card, anchored at 60, gets its left edge 40 to the right
  // of the slider's origin, and the tip, anchored at 0, gets it at 100.
  const double along = static_cast<double>(time) * sliderView.frame().width() / static_cast<double>(duration);
  container.setFrameOrigin({origin.x + along - anchorX, origin.y + kOffsetAboveSlider});
  if (container.superview() == nullptr) {
    contentView->addSubview(container.sharedFrom<pal::View>());
  }
}

void KVPPlayerSliderPreviewViewController::showPreviewAtPlaytimer(std::int64_t time,
                                                                  const pal::Ref<pal::View>& sliderView,
                                                                  const pal::Ref<pal::Image>& image) {
  if (!sliderView) {
    return;
  }
  // The lambda copies the shared pointers, so the slider and the image stay alive until it runs.
  pal::MainThread::run(sharedFrom<KVPPlayerSliderPreviewViewController>(),
                       [time, sliderView, image](KVPPlayerSliderPreviewViewController& self) {
                         self.showPreview(time, *sliderView, image);
                       });
}

void KVPPlayerSliderPreviewViewController::showPlayTimeAtPlaytimer(std::int64_t time,
                                                                   const pal::Ref<pal::View>& sliderView) {
  if (!sliderView) {
    return;
  }
  pal::MainThread::run(sharedFrom<KVPPlayerSliderPreviewViewController>(),
                       [time, sliderView](KVPPlayerSliderPreviewViewController& self) {
                         self.showPlayTime(time, *sliderView);
                       });
}

void KVPPlayerSliderPreviewViewController::showPreview(std::int64_t time,
                                                       const pal::View& sliderView,
                                                       const pal::Ref<pal::Image>& image) {
  const pal::Ref<pal::View> container = view();
  if (timeTipsView_->superview() != nullptr) {
    timeTipsView_->removeFromSuperview();
  }
  // Done before the hidden check, so a hidden container already holds the card when it is shown
  // again.
  holdInContainer(*container, preImageView_);
  if (container->isHidden()) {
    return;
  }
  const std::int64_t duration = mediaDuration();
  if (duration <= 0) {
    return;
  }
  // The width is read after holdInContainer has sized the container to the card; before that it
  // could still be the tip's.
  placeOverSlider(*container, time, duration, sliderView, container->frame().width() * 0.5);
  preImageView_->setImage(image);
  preImageView_->setTitle(timeString(static_cast<double>(time)));
}

void KVPPlayerSliderPreviewViewController::showPlayTime(std::int64_t time, const pal::View& sliderView) {
  const pal::Ref<pal::View> container = view();
  const std::int64_t duration = mediaDuration();
  // Checked before the swap, so the content stays as it was. A later call with a duration brings
  // the container back, as placeOverSlider adds it when it has no superview.
  if (duration < 1) {
    container->removeFromSuperview();
    return;
  }
  if (preImageView_->superview() != nullptr) {
    preImageView_->removeFromSuperview();
  }
  holdInContainer(*container, timeTipsView_);
  timeTipsView_->setTitle(timeString(static_cast<double>(time)));
  placeOverSlider(*container, time, duration, sliderView, 0);
}
