/*
 * Runs frame changes and fades for several views from one timer. Starting turns the descriptions
 * whose views still exist into tracks, each tick sets the views to the curve's value, and the end
 * applies the final state before the delegate hears of it. Views are held weakly, so one that goes
 * away is skipped.
 */
#include "pal/ui/ViewAnimation.h"

#include "pal/ui/AnimationValue.h"

namespace pal {

namespace {
// Opacity belongs to the layer, so a view without one gets one and keeps it afterwards.
void setOpacity(View& view, double opacity) {
  if (!view.layer()) {
    view.setWantsLayer(true);
  }
  view.layer()->setOpacity(opacity);
  view.setNeedsDisplay(true);
}
}  // namespace

Ref<ViewAnimation> ViewAnimation::make(std::vector<Description> descriptions) {
  return std::make_shared<ViewAnimation>(std::move(descriptions));
}

ViewAnimation::~ViewAnimation() = default;

void ViewAnimation::startAnimation() {
  if (isAnimating()) {
    return;
  }
  tracks_.clear();
  for (const Description& d : descriptions_) {
    if (Ref<View> view = d.target.lock()) {
      tracks_.push_back({d.target, d.startFrame.value_or(view->frame()), d.endFrame, d.effect});
      if (d.effect == Effect::FadeIn) {
        view->setHidden(false);
      }
    }
  }
  // Puts the views in their starting state before the first tick, so a view just unhidden for a
  // fade-in does not show at its old opacity.
  apply(0);
  // The end timer holds the animation while it runs (see PropertyAnimation::run).
  timer_.start(
      duration_, [this](double progress) { apply(progress); },
      [this, self = sharedFrom<ViewAnimation>()] { end(); });
}

void ViewAnimation::apply(double progress) {
  const double share = curve_.valueAt(progress);
  for (const Track& track : tracks_) {
    Ref<View> view = track.target.lock();
    if (!view) {
      continue;
    }
    if (track.end) {
      view->setFrame(std::get<Rect>(interpolate(track.start, *track.end, share)));
    }
    if (track.effect == Effect::FadeIn) {
      setOpacity(*view, share);
    } else if (track.effect == Effect::FadeOut) {
      setOpacity(*view, 1 - share);
    }
  }
}

void ViewAnimation::end() {
  apply(1);
  for (const Track& track : tracks_) {
    Ref<View> view = track.target.lock();
    if (view && track.effect == Effect::FadeOut) {
      // Hidden first, then restored to full opacity, so the view does not flash now and is visible
      // when shown again.
      view->setHidden(true);
      setOpacity(*view, 1);
    }
  }
  if (Ref<Delegate> delegate = delegate_.lock()) {
    delegate->animationDidEnd(*this);
  }
}

// Views stay as the last tick left them: no final state is applied and a fade-out does not hide
// its view.
void ViewAnimation::stopAnimation() {
  if (!isAnimating()) {
    return;
  }
  // Cancelling lets go of the end timer's hold, which may have been the last one.
  const Ref<ViewAnimation> self = sharedFrom<ViewAnimation>();
  timer_.cancel();
  if (Ref<Delegate> delegate = delegate_.lock()) {
    delegate->animationDidStop(*this);
  }
}

}  // namespace pal
