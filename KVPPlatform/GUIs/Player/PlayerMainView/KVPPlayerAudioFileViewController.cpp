/*
 * Shows a background with a picture in the middle and turns the picture by a repeating timer.
 * Appearing starts the timer and disappearing cancels it; on a tick the angle is worked out from
 * the time since the start and given to the disc view, which redraws itself. A frame observer on
 * the scene's view keeps the picture centred.
 */
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerAudioFileViewController.h"

#include <chrono>
#include <numbers>

#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"

KVPPlayerAudioFileViewController::~KVPPlayerAudioFileViewController() {
  turnTimer_.cancel();
  // isViewLoaded comes before view(), so that destruction does not build a view just to take an
  // observer off it.
  if (frameObserver_ != 0 && isViewLoaded()) {
    view()->removeFrameObserver(frameObserver_);
  }
}

void KVPPlayerAudioFileViewController::loadView() {
  auto root = std::make_shared<pal::View>(pal::Rect{0, 0, 980, 552});
  auto background = std::make_shared<MZRImageView>(root->bounds());
  background->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  root->addSubview(background);
  imageView_ = background;
  // The disc has no autoresizing mask and starts in the corner; viewFrameDidChanged centres it, at
  // first at (980 - 160) / 2 = 410 and (552 - 160) / 2 = 196.
  auto disc = std::make_shared<KVPPlayerAudioDiscView>(pal::Rect{0, 0, kDiscSize.width, kDiscSize.height});
  root->addSubview(disc);
  animatorView_ = disc;
  setView(root);
}

void KVPPlayerAudioFileViewController::viewDidLoad() {
  const auto& root = view();
  root->setPostsFrameChangedNotifications(true);
  if (auto background = imageView()) {
    background->setImage(KVPBundleImage::imageNamed(kBackgroundImageName));
    background->setContentsGravity(std::string(kMZRImageViewGravityResizeAspectFill));
  }
  if (auto disc = animatorView()) {
    disc->setWantsLayer(true);
    disc->setImage(KVPBundleImage::imageNamed(kDiscImageName));
  }
  pal::Weak<KVPPlayerAudioFileViewController> weakSelf = sharedFrom<KVPPlayerAudioFileViewController>();
  frameObserver_ = root->addFrameObserver([weakSelf](pal::View&) {
    if (const auto strong = weakSelf.lock()) {
      strong->viewFrameDidChanged();
    }
  });
  // The observer hears of later changes only, so the first centring is done by hand.
  viewFrameDidChanged();
}

void KVPPlayerAudioFileViewController::beginLoading() {
  // A second start would reset the start angle and time and replace the running timer.
  if (isLoading()) {
    return;
  }
  const auto disc = animatorView();
  if (!disc) {
    return;
  }
  // The turn goes on from where the picture stands, so stopping and starting again never jumps.
  startAngle_ = disc->rotation();
  turnStart_ = pal::Clock::current().now();
  // The controller owns the timer handle, so the tick holds the controller weakly and does nothing
  // once it is gone.
  pal::Weak<KVPPlayerAudioFileViewController> weakSelf = sharedFrom<KVPPlayerAudioFileViewController>();
  turnTimer_ = pal::RunLoop::main().scheduleRepeatingTimer(
      std::chrono::duration_cast<pal::Clock::Duration>(std::chrono::duration<double>(kFrameInterval)),
      [weakSelf](pal::RunLoop::Timer&) {
        if (const auto strong = weakSelf.lock()) {
          strong->updateRotation();
        }
      });
}

void KVPPlayerAudioFileViewController::stopLoading() {
  turnTimer_.cancel();
  turnTimer_ = {};
}

void KVPPlayerAudioFileViewController::updateRotation() {
  const auto disc = animatorView();
  // A tick that still arrives after stopLoading must not move the picture.
  if (!disc || !isLoading()) {
    return;
  }
  const double elapsed = std::chrono::duration<double>(pal::Clock::current().now() - turnStart_).count();
  // After 2.5 seconds the picture has turned by 2.5 / 5 * pi, a quarter turn. Because the angle
  // comes from the clock and not from a count of ticks, late or lost ticks do not slow the turn.
  disc->setRotation(startAngle_ + elapsed / kHalfTurnDuration * std::numbers::pi);
}

void KVPPlayerAudioFileViewController::viewFrameDidChanged() {
  const auto disc = animatorView();
  if (!disc || !isViewLoaded()) {
    return;
  }
  const pal::Size scene = view()->frame().size;
  const pal::Size own = disc->frame().size;
  disc->setFrameOrigin({(scene.width - own.width) / 2, (scene.height - own.height) / 2});
}
