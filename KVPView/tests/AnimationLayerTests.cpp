// The animation layer under the manual clock: curves, property animations with their presentation
// values, animation contexts, the animator proxy and view animations with fades.

#include <gtest/gtest.h>

#include <chrono>

#include "pal/dispatch/ManualClock.h"
#include "pal/ui/AnimatablePropertyContainer.h"
#include "pal/ui/AnimationContext.h"
#include "pal/ui/PropertyAnimation.h"
#include "pal/ui/TimingFunction.h"
#include "pal/ui/ViewAnimation.h"
#include "pal/ui/ViewAnimator.h"

using namespace std::chrono_literals;

namespace {

// Checks animations at exact instants by running them on a clock that moves only when a test calls
// advance. A test starts a change through a property animation, a context group with an animator,
// or a view animation, then advances the clock and reads what the apply callbacks or the view now
// hold. Completions are counted rather than flagged, and the clock is often advanced again past
// the end, so a second report would show. The fixture installs its clock for the length of one
// test; the curve test needs no time and does without it.
class AnimationLayerTest : public ::testing::Test {
 protected:
  pal::ManualClock clock;
  // Built from the clock, so it is declared after it. Members are destroyed in reverse order, so
  // the scope ends while the clock it refers to still exists.
  pal::Clock::Scope scope{clock};
};

TEST(AnimationTimingFunction, NamedCurvesAtChosenProgress) {
  struct Case {
    pal::TimingFunction curve;
    double x;
    double expected;
  };
  // Ease-in and ease-out mirror each other: at 0.5 they give 0.3153 and 0.6847, which add up to 1.
  // Progress outside 0 to 1 is clamped, so -1 gives 0 and 2 gives 1.
  const Case cases[] = {
      {pal::TimingFunction::linear(), 0.3, 0.3},
      {pal::TimingFunction::easeIn(), 0.5, 0.3153},
      {pal::TimingFunction::easeOut(), 0.5, 0.6847},
      {pal::TimingFunction::easeInEaseOut(), 0.5, 0.5},
      {pal::TimingFunction::easeInEaseOut(), 0.25, 0.1291},
      {pal::TimingFunction::easeIn(), -1, 0},
      {pal::TimingFunction::easeIn(), 2, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.curve.valueAt(c.x), c.expected, 2e-3) << c.x;
  }
}

TEST_F(AnimationLayerTest, PropertyAnimationPresentationAlongTheWay) {
  double shown = -1;
  bool finished = false;
  int stops = 0;
  auto animation = pal::PropertyAnimation::make("opacity");
  animation->setFromValue(0.0);
  animation->setToValue(1.0);
  animation->setDuration(1.0);
  animation->setStopHandler([&](pal::PropertyAnimation&, bool done) {
    ++stops;
    finished = done;
  });
  // The model value 0.2 differs from both ends of the animation, so its return after removal
  // cannot be mistaken for the start or end value. The callback already runs inside run, which is
  // why the start value 0 shows before the clock moves.
  animation->run(0.2, [&](const pal::AnimationValue& v) { shown = std::get<double>(v); });
  EXPECT_DOUBLE_EQ(shown, 0.0);
  clock.advance(250ms);
  // The presentation value is worked out for the current instant, so it is exact: 250 ms of 1 s is
  // 0.25. The value last handed to the callback may lag by a frame and gets the wider tolerance
  // below.
  EXPECT_NEAR(std::get<double>(animation->presentationValue()), 0.25, 1e-6);
  EXPECT_NEAR(shown, 0.25, 0.02);  // the last frame drawn before now
  clock.advance(750ms);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(finished);
  // Removed on completion: the model value shows again.
  EXPECT_DOUBLE_EQ(shown, 0.2);
  EXPECT_DOUBLE_EQ(std::get<double>(animation->presentationValue()), 0.2);
  clock.advance(1s);
  EXPECT_EQ(stops, 1);
}

TEST_F(AnimationLayerTest, FillForwardsKeepsTheEndValueAndStopReportsUnfinished) {
  pal::Point shown;
  auto animation = pal::PropertyAnimation::make("position");
  animation->setFromValue(pal::Point{0, 0});
  animation->setToValue(pal::Point{100, 50});
  animation->setDuration(0.5);
  animation->setFillsForwards(true);
  // With removal off, the end value stays in place. The model value is (0, 0), so seeing (100, 50)
  // at 1 s, twice the duration, shows that the end is being held.
  animation->setRemovedOnCompletion(false);
  animation->run(pal::Point{0, 0}, [&](const pal::AnimationValue& v) { shown = std::get<pal::Point>(v); });
  clock.advance(1s);
  EXPECT_EQ(shown, (pal::Point{100, 50}));

  std::vector<bool> reports;
  auto stopped = pal::PropertyAnimation::make("position");
  stopped->setToValue(pal::Point{10, 10});
  stopped->setStopHandler([&](pal::PropertyAnimation&, bool done) { reports.push_back(done); });
  stopped->run(pal::Point{0, 0}, [](const pal::AnimationValue&) {});
  clock.advance(100ms);
  stopped->stop();
  // Stopping again must not report again. The list holds exactly one false, which checks the value
  // and the number of calls together, and the later second shows that no finish follows a stop.
  stopped->stop();
  clock.advance(1s);
  EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST_F(AnimationLayerTest, ContextCompletionWaitsForItsAnimationsAndRunsOnce) {
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  int completions = 0;
  pal::AnimationContext::runAnimationGroup(
      [&](pal::AnimationContext& context) {
        context.setDuration(1.0);
        context.setTimingFunction(pal::TimingFunction::linear());
        pal::ViewAnimator(view).setFrame(pal::Rect(100, 0, 10, 10));
      },
      [&] { ++completions; });
  // The change went to an animation, so the frame has not moved yet when the group returns.
  EXPECT_EQ(view->frame().origin.x, 0);
  clock.advance(500ms);
  EXPECT_NEAR(view->frame().origin.x, 50, 2);
  EXPECT_EQ(completions, 0);
  clock.advance(500ms);
  EXPECT_EQ(view->frame().origin.x, 100);
  EXPECT_EQ(completions, 1);
  clock.advance(2s);
  EXPECT_EQ(completions, 1);
}

TEST_F(AnimationLayerTest, ContextWithoutAnimationsCompletesAtTheNextTurnNotInside) {
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  int completions = 0;
  pal::AnimationContext::runAnimationGroup(
      [&](pal::AnimationContext& context) {
        context.setDuration(0);
        pal::ViewAnimator(view).setFrame(pal::Rect(5, 5, 10, 10));
      },
      [&] { ++completions; });
  EXPECT_EQ(view->frame().origin, (pal::Point{5, 5}));  // duration 0: at once
  EXPECT_EQ(completions, 0);
  // Moves no time but runs what is due now. The count going from 0 to 1 across this line shows
  // that the completion is queued, not called inside runAnimationGroup.
  clock.advance(0ns);
  EXPECT_EQ(completions, 1);
}

TEST_F(AnimationLayerTest, AnimatorOutsideAContextSetsAtOnceAndANewChangeSupersedes) {
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  pal::ViewAnimator(view).setFrame(pal::Rect(1, 2, 3, 4));
  EXPECT_EQ(view->frame(), pal::Rect(1, 2, 3, 4));

  int first = 0;
  int second = 0;
  // The completion runs after this helper has returned, so the counter must be a local of the test
  // that outlives the group.
  auto move = [&](double x, int& counter) {
    pal::AnimationContext::runAnimationGroup(
        [&](pal::AnimationContext& c) {
          c.setDuration(1.0);
          c.setTimingFunction(pal::TimingFunction::linear());
          pal::ViewAnimator(view).setFrame(pal::Rect(x, 2, 3, 4));
        },
        [&counter] { ++counter; });
  };
  move(101, first);
  // Halfway from x 1 to x 101 on a linear curve: 1 + 100 * 0.5 = 51.
  clock.advance(500ms);
  move(1, second);  // turns back from about x 51
  EXPECT_NEAR(view->frame().origin.x, 51, 2);
  clock.advance(0ns);
  EXPECT_EQ(first, 1);  // the superseded animation ended, so its group completed
  clock.advance(1s);
  EXPECT_EQ(view->frame().origin.x, 1);
  EXPECT_EQ(second, 1);
  // A finished animation is no longer registered for the view and key.
  EXPECT_EQ(pal::ViewAnimator::runningAnimation(*view, "frame"), nullptr);
}

class TintedView : public pal::View, public pal::AnimatablePropertyContainer {
 public:
  using pal::View::View;
  // Null means the key has no animation of its own, and the animator then applies the new value at
  // once.
  pal::Ref<pal::PropertyAnimation> defaultAnimationForKey(std::string_view key) const override {
    return key == "tint" ? pal::PropertyAnimation::make("tint") : nullptr;
  }
  pal::Color tint = pal::Color::blackColor();
};

TEST_F(AnimationLayerTest, OwnPropertiesAnimateOnlyWithADefaultAnimation) {
  auto view = std::make_shared<TintedView>(pal::Rect(0, 0, 10, 10));
  double other = 0;
  pal::AnimationContext::runAnimationGroup([&](pal::AnimationContext& c) {
    c.setDuration(1.0);
    c.setTimingFunction(pal::TimingFunction::linear());
    pal::ViewAnimator animator(view);
    animator.setValue("tint", view->tint, pal::Color::whiteColor(),
                      [&](const pal::AnimationValue& v) { view->tint = std::get<pal::Color>(v); });
    animator.setValue("other", 0.0, 7.0, [&](const pal::AnimationValue& v) { other = std::get<double>(v); });
  });
  // Set already, although the group lasts 1 s, because "other" has no default animation.
  EXPECT_EQ(other, 7.0);
  clock.advance(500ms);
  EXPECT_NEAR(view->tint.red, 0.5, 0.02);
  clock.advance(500ms);
  EXPECT_EQ(view->tint, pal::Color::whiteColor());
}

// Logs the callbacks in order, so one comparison checks which came and how often.
class RecordingDelegate : public pal::ViewAnimation::Delegate {
 public:
  void animationDidStop(pal::ViewAnimation&) override { log.push_back("stop"); }
  void animationDidEnd(pal::ViewAnimation&) override { log.push_back("end"); }
  std::vector<std::string> log;
};

TEST_F(AnimationLayerTest, ViewAnimationMovesAndFadesOut) {
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto animation = pal::ViewAnimation::make(
      {{view, pal::Rect(0, 0, 10, 10), pal::Rect(0, 0, 30, 10), pal::ViewAnimation::Effect::FadeOut}});
  animation->setDelegate(delegate);
  animation->setCurve(pal::TimingFunction::linear());
  animation->startAnimation();
  EXPECT_TRUE(animation->isAnimating());
  clock.advance(250ms);
  // No duration was set, and the halfway values at 250 ms come from the default of half a second:
  // width 10 to 30 gives 20, opacity 1 to 0 gives 0.5.
  EXPECT_NEAR(view->frame().size.width, 20, 1);
  EXPECT_NEAR(view->layer()->opacity(), 0.5, 0.05);
  clock.advance(250ms);
  EXPECT_EQ(view->frame().size.width, 30);
  EXPECT_TRUE(view->isHidden());
  // The fade ends by hiding the view and putting the opacity back to 1, so the view is opaque when
  // it is shown again.
  EXPECT_EQ(view->layer()->opacity(), 1);
  EXPECT_EQ(delegate->log, std::vector<std::string>{"end"});
}

TEST_F(AnimationLayerTest, ViewAnimationStoppedLeavesTheViewAndReportsStop) {
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  view->setHidden(true);
  auto delegate = std::make_shared<RecordingDelegate>();
  auto animation =
      pal::ViewAnimation::make({{view, std::nullopt, std::nullopt, pal::ViewAnimation::Effect::FadeIn}});
  animation->setDelegate(delegate);
  animation->startAnimation();
  // A fade-in shows the hidden view as soon as it starts, since a hidden view could not be seen
  // fading.
  EXPECT_FALSE(view->isHidden());
  clock.advance(100ms);
  animation->stopAnimation();
  // Read after the stop and compared exactly a second later: a stopped fade stays where it was,
  // neither finished nor undone.
  const double opacity = view->layer()->opacity();
  EXPECT_GT(opacity, 0);
  EXPECT_LT(opacity, 1);
  clock.advance(1s);
  EXPECT_EQ(view->layer()->opacity(), opacity);
  EXPECT_EQ(delegate->log, std::vector<std::string>{"stop"});
}

}  // namespace
