/*
 * Checks the bookkeeping of the headless assertion, its refusing mode, and the assertion shared
 * through DisplaySleepAssertion::current(). A hold answers with a token that release takes back,
 * and 0 means that nothing is held. The last test replaces shared state and ends by passing null,
 * which puts a new assertion in place.
 */
#include "pal/system/HeadlessDisplaySleepAssertion.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessDisplaySleepAssertionTest, RecordsWhatIsHeldUntilReleased) {
  pal::HeadlessDisplaySleepAssertion assertion;
  EXPECT_FALSE(assertion.isHeld());

  const auto first = assertion.hold("playback");
  const auto second = assertion.hold("presentation");
  // A refused hold answers 0, so a granted one must never do so.
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(assertion.heldCount(), 2u);
  EXPECT_EQ(assertion.heldReasons(), (std::vector<std::string>{"playback", "presentation"}));

  EXPECT_TRUE(assertion.release(first));
  EXPECT_FALSE(assertion.release(first));  // already released
  EXPECT_TRUE(assertion.isHeld());
  EXPECT_TRUE(assertion.release(second));
  EXPECT_FALSE(assertion.isHeld());
  EXPECT_FALSE(assertion.release(0));
  // The totals count what succeeded: the repeated release of the first token and the release of 0
  // add nothing, which leaves two holds and two releases.
  EXPECT_EQ(assertion.holdCount(), 2u);
  EXPECT_EQ(assertion.releaseCount(), 2u);
}

TEST(HeadlessDisplaySleepAssertionTest, ARefusingHostAnswersZeroAndHoldsNothing) {
  pal::HeadlessDisplaySleepAssertion assertion;
  assertion.setRefusesHold(true);
  EXPECT_EQ(assertion.hold("playback"), 0u);
  EXPECT_FALSE(assertion.isHeld());
  EXPECT_EQ(assertion.holdCount(), 0u);
}

TEST(DisplaySleepAssertionTest, CurrentIsHeadlessUntilReplaced) {
  auto initial = pal::DisplaySleepAssertion::current();
  ASSERT_NE(initial, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<pal::HeadlessDisplaySleepAssertion>(initial), nullptr);

  auto replacement = std::make_shared<pal::HeadlessDisplaySleepAssertion>();
  pal::DisplaySleepAssertion::setCurrent(replacement);
  EXPECT_EQ(pal::DisplaySleepAssertion::current(), replacement);
  pal::DisplaySleepAssertion::setCurrent(nullptr);  // back to a fresh headless one
  EXPECT_NE(pal::DisplaySleepAssertion::current(), nullptr);
  EXPECT_NE(pal::DisplaySleepAssertion::current(), replacement);
}

}  // namespace
