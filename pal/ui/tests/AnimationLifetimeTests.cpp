// Who keeps a running animation: its end timer. Started and let go, it still runs to its end and then goes;
// when the end can no longer come (the clock that times it went first, as at the end of a test or of a
// thread's run loop) it goes with the timer, and so does what its handlers and its group's completion hold.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pal/dispatch/ManualClock.h"
#include "pal/ui/AnimationContext.h"
#include "pal/ui/PropertyAnimation.h"
#include "pal/ui/ViewAnimation.h"
#include "pal/ui/ViewAnimator.h"

namespace pal {
namespace {

using namespace std::chrono_literals;

TEST(AnimationLifetime, ARunningAnimationNobodyHoldsRunsToItsEndAndThenGoes) {
  ManualClock clock;
  Clock::Scope scope(clock);
  std::vector<double> shown;
  std::optional<bool> finished;
  Weak<PropertyAnimation> watch;
  {
    auto animation = PropertyAnimation::make("opacity");
    animation->setFromValue(0.0);
    animation->setToValue(1.0);
    animation->setDuration(0.5);
    animation->setStopHandler([&](PropertyAnimation&, bool done) { finished = done; });
    animation->run(1.0, [&](const AnimationValue& v) { shown.push_back(std::get<double>(v)); });
    watch = animation;
  }
  EXPECT_FALSE(watch.expired()) << "its end timer holds it while it runs";
  clock.advance(1s);
  EXPECT_EQ(finished, std::optional<bool>(true));
  ASSERT_GT(shown.size(), 2u) << "the frames along the way reached the setter";
  EXPECT_DOUBLE_EQ(shown.back(), 1.0);
  EXPECT_TRUE(watch.expired());
}

// Each case starts an animation, lets go of everything it made and hands back what must go with the clock.
TEST(AnimationLifetime, AnAnimationWhoseEndCanNoLongerComeGoesWithItsClock) {
  using Start = std::function<std::vector<std::weak_ptr<void>>()>;
  struct Case {
    const char* name;
    Start start;
  };
  const Case cases[] = {
      {"a property animation",
       [] {
         auto animation = PropertyAnimation::make("opacity");
         animation->run(1.0, [](const AnimationValue&) {});
         return std::vector<std::weak_ptr<void>>{animation};
       }},
      {"a view animation",
       [] {
         auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
         auto animation = ViewAnimation::make(
             {{view, std::nullopt, Rect(50, 50, 10, 10), ViewAnimation::Effect::FadeOut}});
         animation->startAnimation();
         return std::vector<std::weak_ptr<void>>{animation};
       }},
      // The view's fade in a group whose completion holds the view: the animation holds the completion
      // through its stop handler, so nothing went as long as the animation kept itself.
      {"a view's alpha animation whose group's completion holds the view",
       [] {
         auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
         AnimationContext::runAnimationGroup(
             [&](AnimationContext&) { ViewAnimator(view).setAlphaValue(0.0); },
             [view] { view->setHidden(true); });
         Ref<PropertyAnimation> animation = ViewAnimator::runningAnimation(*view, "alphaValue");
         EXPECT_NE(animation, nullptr);
         return std::vector<std::weak_ptr<void>>{animation, view};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ManualClock> clock(std::in_place);
    std::optional<Clock::Scope> scope(std::in_place, *clock);
    const std::vector<std::weak_ptr<void>> watched = c.start();
    clock->advance(100ms);  // under way
    for (const auto& watch : watched) {
      EXPECT_FALSE(watch.expired()) << "kept while its end can still come";
    }
    scope.reset();
    clock.reset();
    for (const auto& watch : watched) {
      EXPECT_TRUE(watch.expired());
    }
  }
}

}  // namespace
}  // namespace pal
