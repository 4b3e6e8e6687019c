// The control bar's volume element and view: made by name from the layout resource, the view's layout,
// mute clicks with their looks, the volume shown and sent, a volume the user sets while the player is
// muted unmuting it (slider, a change from elsewhere) while the player's own reports and the creation of
// the view keep the mute; property messages from another thread reach the view on the main queue.

#include <gtest/gtest.h>

#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPKVPPlayerControlVolume.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElementClasses.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlLayout.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"

namespace {

using controltest::actionMessage;
using controltest::ControlStack;
using controltest::drainMainQueue;
using platformtest::KeyedActor;

// The sender named in the messages below, for property reports and action messages alike. What
// tells a user's change from a player's report is the kind of message, not the sender.
const KeyedActor kVolume(ZNPPlayerVolumeComponentKey);

class VolumeElement : public ::testing::Test {
 protected:
  // Elements are created from their class names, so the classes have to be registered before
  // make() or a layout asks for one.
  VolumeElement() { KVPPlayerControlElementClasses::registerElementClasses(); }
  // A destructor's body runs before the members are destroyed. Draining here lets queued
  // main-queue work finish while `stack` and its player still exist.
  ~VolumeElement() override { drainMainQueue(); }

  // Makes the element by name, as a layout does, and attaches the player context before giving it
  // a size. Tests that need a muted player or a given volume at creation must set those properties
  // before calling this.
  pal::Ref<KVPKVPPlayerControlVolume> make() {
    auto element = std::dynamic_pointer_cast<KVPKVPPlayerControlVolume>(
        KVPPlayerControlElement::makeElementNamed("KVPKVPPlayerControlVolume"));
    EXPECT_TRUE(element);
    element->setPlayerContext(stack.context);
    element->setFrame({0, 0, 120, 20});
    return element;
  }
  // Casts to a reference, so a view of another class throws std::bad_cast and fails the test at
  // this point.
  static KVPPlayerVolumnControlView& viewOf(KVPPlayerControlElement& element) {
    return dynamic_cast<KVPPlayerVolumnControlView&>(*element.elementView());
  }
  // The mute states sent to the player, oldest first: true asks for mute and false for unmute, so
  // a mute followed by an unmute reads {true, false}.
  std::vector<bool> muteActions() {
    std::vector<bool> states;
    for (const auto& action : stack.player->actions(ZNPPlayerMuteActionType)) {
      states.push_back(action.payload.boolValue());
    }
    return states;
  }
  // Delivers a property message directly and does not touch the player's property. Tests set that
  // separately, which lets them make the two disagree.
  void announce(ZNPPlayerMonitor& monitor, const char* key, pal::Value value) {
    monitor.receivePropertyMessage(*ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(key, value),
                                   kVolume);
  }
  static std::optional<std::string> reportName(KVPPlayerVolumnControlView& view) {
    return MZRDataReportResponder::dataReportActionName(view.muteButton()->sharedFrom<pal::Object>());
  }

  ControlStack stack;
};

TEST_F(VolumeElement, TheLayoutResourceMakesItByNameAndItsViewIsMuteButtonAndSlider) {
  auto bar = std::make_shared<pal::View>(pal::Rect{0, 0, 500, 56});
  auto layout = std::make_shared<KVPPlayerControlLayout>(bar, stack.context);
  layout->setCurrentLayouMode(kLayoutFullMode);
  ASSERT_TRUE(layout->elements().contains("KVPKVPPlayerControlVolume"));
  auto& view = viewOf(*layout->elements().at("KVPKVPPlayerControlVolume"));
  EXPECT_EQ(view.superview(), bar.get());
  EXPECT_EQ(view.frame(), (pal::Rect{104, 6, 110, 20}));

  auto& button = *view.muteButton();
  EXPECT_EQ(button.bezelStyle(), pal::BezelStyle::RoundRect);
  EXPECT_EQ(button.buttonType(), pal::ButtonType::MomentaryChange);
  EXPECT_EQ(button.action(), KVPPlayerVolumnControlView::kClickMuteAction);
  auto& slider = *view.slider();
  EXPECT_EQ(slider.minValue(), 0);
  EXPECT_EQ(slider.maxValue(), 100);
  EXPECT_EQ(slider.sliderBarWidth(), 2);
  EXPECT_EQ(slider.knobLessCell().trackColor(), pal::Color::whiteColor().withAlphaComponent(0.2));
  EXPECT_EQ(slider.knobLessCell().trackFillColor(), pal::Color::whiteColor());
  // Both parts report under the same parent name, so usage reports can group the button and the
  // slider together.
  const std::vector<pal::Ref<pal::Object>> parts{button.shared_from_this(), slider.shared_from_this()};
  for (const pal::Ref<pal::Object>& part : parts) {
    EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(part), std::optional<std::string>("音量"));
  }
}

TEST_F(VolumeElement, TheButtonKeepsItsSizeAndTheSliderTakesTheRest) {
  auto view = KVPPlayerVolumnControlView::make();
  view->setFrame({0, 0, 120, 20});
  // The button is 20 wide and a gap of 10 follows, so the slider starts at x 30 and gets 120 - 30
  // = 90. At a width of 200 it gets 170. In a height of 40 the button is centred at (40 - 20) / 2
  // = 10, while the slider fills the height.
  EXPECT_EQ(view->muteButton()->frame(), (pal::Rect{0, 0, 20, 20}));
  EXPECT_EQ(view->slider()->frame(), (pal::Rect{30, 0, 90, 20}));
  view->setFrameSize({200, 40});
  EXPECT_EQ(view->muteButton()->frame(), (pal::Rect{0, 10, 20, 20}));
  EXPECT_EQ(view->slider()->frame(), (pal::Rect{30, 0, 170, 40}));

  // Moves the slider to a frame no layout would give it. If setting the same size again did the
  // layout over, the slider would jump back to {30, 0, 170, 40}.
  view->slider()->setFrame({1, 1, 1, 1});
  view->setFrameSize({200, 40});
  EXPECT_EQ(view->slider()->frame(), (pal::Rect{1, 1, 1, 1})) << "the same size lays out nothing again";
}

TEST_F(VolumeElement, TwoMuteClicksSendMuteThenUnmuteAndTheLookFollowsEachAtOnce) {
  auto element = make();
  auto& view = viewOf(*element);
  auto& button = *view.muteButton();
  EXPECT_EQ(button.toolTip(), std::optional<std::string>("Mute"));
  EXPECT_EQ(reportName(view), std::optional<std::string>("静音"));
  // Gives the view a volume above zero first; otherwise the zero shown while muted could not be
  // told from the volume that returns afterwards.
  view.setValue(40);

  // No message from the player is delivered in this test, so the look changes through the click
  // itself and does not wait for the player to confirm.
  ASSERT_TRUE(button.sendAction());
  EXPECT_TRUE(view.mute());
  EXPECT_EQ(button.toolTip(), std::optional<std::string>("Unmute"));
  EXPECT_EQ(reportName(view), std::optional<std::string>("取消静音"));
  EXPECT_EQ(view.slider()->doubleValue(), 0) << "a muted view shows no volume";

  ASSERT_TRUE(button.sendAction());
  EXPECT_FALSE(view.mute());
  EXPECT_EQ(button.toolTip(), std::optional<std::string>("Mute"));
  EXPECT_EQ(reportName(view), std::optional<std::string>("静音"));
  // The 40 was kept while the slider showed 0, so unmuting brings it back without asking the
  // player.
  EXPECT_EQ(view.slider()->doubleValue(), 40);

  EXPECT_EQ(muteActions(), (std::vector<bool>{true, false}));
  EXPECT_EQ(stack.player->actions(ZNPPlayerMuteActionType)[0].source, element);
}

TEST_F(VolumeElement, TheVolumeIsReadBackAndTheSlidersValueIsSent) {
  auto element = make();
  auto& view = viewOf(*element);
  stack.player->setProperty(ZNPPlayerVolumePropertyKey, 37.6);
  // The message says 99 while the player holds 37.6, and the slider must show 37.6: the message is
  // a signal to read the player again, and its value is not used.
  announce(*element, ZNPPlayerVolumePropertyKey, pal::Value(99.0));
  // Compared in single precision because 37.6 has no exact binary form. The 37.5 used below has
  // one, so it can be checked as a double.
  EXPECT_FLOAT_EQ(static_cast<float>(view.slider()->doubleValue()), 37.6f);

  // Setting the value moves the knob without telling anyone; sendAction() then plays the part of
  // the user's drag.
  view.slider()->setDoubleValue(37.5);
  ASSERT_TRUE(view.slider()->sendAction());
  const auto volumes = stack.player->actions(ZNPPlayerVolumeActionType);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_DOUBLE_EQ(volumes[0].payload.doubleValue(), 37.5);
  EXPECT_EQ(volumes[0].source, element);
  EXPECT_TRUE(muteActions().empty()) << "an unmuted player is not told to unmute";

  // The second argument is the stage of the action: 0 before the player applies it and 1 after.
  // The volume 80 at stage 0 moves the slider, and the 10 at stage 1 leaves it at 80.
  auto will = actionMessage(ZNPPlayerVolumeActionType, 0);
  will->setBody(pal::Value(80.0));
  element->receiveActionMessage(*will, kVolume);
  EXPECT_EQ(view.slider()->doubleValue(), 80) << "shown before the player applies it";
  auto did = actionMessage(ZNPPlayerVolumeActionType, 1);
  did->setBody(pal::Value(10.0));
  element->receiveActionMessage(*did, kVolume);
  EXPECT_EQ(view.slider()->doubleValue(), 80);
}

TEST_F(VolumeElement, MovingTheSliderWhileMutedEndsUnmutedAtTheNewVolume) {
  auto element = make();
  auto& view = viewOf(*element);
  stack.player->setProperty(ZNPPlayerMutedPropertyKey, true);
  announce(*element, ZNPPlayerMutedPropertyKey, pal::Value(true));
  ASSERT_TRUE(view.mute());

  view.slider()->setDoubleValue(60);
  ASSERT_TRUE(view.slider()->sendAction());
  // The view stores the new volume but keeps the slider at 0 until the mute ends, so the value and
  // the knob differ on purpose here.
  EXPECT_EQ(view.value(), 60);
  EXPECT_EQ(view.slider()->doubleValue(), 0) << "still muted";
  ASSERT_EQ(stack.player->actions(ZNPPlayerVolumeActionType).size(), 1u);

  // The core announces the volume action; the element finds the player muted and unmutes it.
  auto will = actionMessage(ZNPPlayerVolumeActionType, 0);
  will->setBody(stack.player->actions(ZNPPlayerVolumeActionType)[0].payload);
  element->receiveActionMessage(*will, kVolume);
  EXPECT_EQ(muteActions(), (std::vector<bool>{false}));
  // The unmute recorded above is played out by hand: first the player's property changes, then the
  // message announces it. After that the slider may show the stored 60.
  stack.player->setProperty(ZNPPlayerMutedPropertyKey, false);
  announce(*element, ZNPPlayerMutedPropertyKey, pal::Value(false));
  EXPECT_FALSE(view.mute());
  EXPECT_EQ(view.slider()->doubleValue(), 60);
}

TEST_F(VolumeElement, AVolumeTheUserSetsWhileMutedUnmutesButTheViewsCreationKeepsTheMute) {
  // Both properties are set before make(), because the new view takes its first state from the
  // player.
  stack.player->setProperty(ZNPPlayerMutedPropertyKey, true);
  stack.player->setProperty(ZNPPlayerVolumePropertyKey, 30.0);
  auto element = make();
  // Lets anything queued by the creation run first, so that an unmute sent late would be caught by
  // the next check.
  drainMainQueue();
  EXPECT_TRUE(muteActions().empty()) << "a new control bar (a new entry) takes back no mute";
  EXPECT_TRUE(viewOf(*element).mute()) << "the new view shows the player muted";
  EXPECT_EQ(viewOf(*element).value(), 30);

  // A property message is the player's own report and must not unmute. The action message further
  // down stands for a change by the user and does, which is the distinction to keep when changing
  // the element.
  announce(*element, ZNPPlayerVolumePropertyKey, pal::Value(30.0));
  EXPECT_TRUE(muteActions().empty()) << "the player reporting its volume is no change of the user's";

  auto fromMenu = actionMessage(ZNPPlayerVolumeActionType, 0);
  fromMenu->setBody(pal::Value(70.0));
  element->receiveActionMessage(*fromMenu, kVolume);
  EXPECT_EQ(muteActions(), (std::vector<bool>{false})) << "a change from another part of the application";

  stack.player->clearActions();
  // The property is cleared without announcing it. The same message with 70 now sends nothing, so
  // the decision follows the player's current state and not the last mute message received.
  stack.player->setProperty(ZNPPlayerMutedPropertyKey, false);
  element->receiveActionMessage(*fromMenu, kVolume);
  EXPECT_TRUE(muteActions().empty());
}

TEST_F(VolumeElement, MessagesFromAnotherThreadReachTheViewOnTheMainQueue) {
  auto element = make();
  auto& view = viewOf(*element);
  stack.player->setProperty(ZNPPlayerVolumePropertyKey, 55.0);
  stack.player->setProperty(ZNPPlayerMutedPropertyKey, true);
  std::thread([&] {
    announce(*element, ZNPPlayerMutedPropertyKey, pal::Value(true));
    announce(*element, ZNPPlayerVolumePropertyKey, pal::Value(55.0));
  }).join();
  // After the join both messages have been received, yet the view still has its old state. The
  // changes wait on the main queue, which keeps the view from being touched by the other thread.
  EXPECT_FALSE(view.mute());
  EXPECT_EQ(view.value(), 0);
  EXPECT_TRUE(muteActions().empty());
  drainMainQueue();
  EXPECT_TRUE(view.mute());
  // The report of the volume arrived right after the mute and still leads to no unmute, also when
  // both are handled from the queue.
  EXPECT_EQ(view.value(), 55);
  EXPECT_TRUE(muteActions().empty());
}

TEST_F(VolumeElement, WithoutADelegateAChangeStaysOnTheView) {
  // The view is made on its own, with no element behind it to act as delegate. The click must
  // still flip the mute and the tooltip.
  auto view = KVPPlayerVolumnControlView::make({0, 0, 120, 20});
  ASSERT_TRUE(view->muteButton()->sendAction());
  EXPECT_TRUE(view->mute());
  EXPECT_EQ(view->muteButton()->toolTip(), std::optional<std::string>("Unmute"));
}

}  // namespace
