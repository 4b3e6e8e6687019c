// On-screen tips: the text per action (a table over action types, aspects, payloads and player values),
// silence for settings restored from an entry and for the manager's own seeks, the other sources (subtitle
// errors, pin, incognito, play mode, tip requests), the box's place and width, the 3-second close on the
// manual clock, a load taking the tip away, and messages from other threads moved to the main queue.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerTips/KVPPlayerTipItem.h"
#include "KVPPlatform/GUIs/Player/PlayerTips/KVPPlayerTipsViewController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Image.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace {

using namespace std::chrono_literals;
using platformtest::KeyedActor;

// Expected wording comes from the main bundle by key, so the checks follow whatever text the
// bundle holds instead of repeating it here.
std::string text(const char* key) {
  return pal::Bundle::mainBundle()->localizedString(key, "", "");
}

using platformtest::drainMainQueue;

// The storage is shared by the whole process, so a value written here outlives the test unless the
// fixture puts it back.
void setPreference(pal::Value value, const char* key) {
  KVPPStorageManager::shared()->setPreferenceValue(std::move(value), key);
}

// The scene as the tips see it: a manager over a scripted player and an 800 x 450 content view.
using SceneContext = platformtest::ScriptedSceneContext;

// The scene's content view fills an 800 x 450 window; time stands still unless the test moves it.
class PlayerTipsTest : public ::testing::Test {
 protected:
  // The members are complete when this body runs, so the controller is built before its content
  // view belongs to a window.
  PlayerTipsTest() { window->setContentView(context->contentView); }
  ~PlayerTipsTest() override {
    // Leaves the preferences as they were for whatever runs next in this process.
    for (const auto& [key, value] : savedPreferences_) {
      // A destructor body runs before the members are destroyed, so the controller, unless a test
      // released it, is still alive while these values are written.
      setPreference(value, key);
    }
  }

  platformtest::ScriptedPlayer& player() { return *context->stack.player; }
  // Aspect 0 is the "will" message, before the action, and 1 the "did" message, after it. An
  // omitted body stays an empty value, which the failed-screenshot cases rely on.
  pal::Ref<ZNPPlayerActionMessage> action(const char* type,
                                          unsigned aspect,
                                          pal::Value body = {},
                                          pal::Ref<pal::Object> source = nullptr) {
    auto message = ZNPPlayerActionMessage::messageWithPlayerScheme("test", type, aspect);
    message->setBody(std::move(body));
    // A fresh plain object is neither a playlist entry nor the scene's manager, the two sources
    // that silence a tip, so a case is silent for its own reason and not because of its sender.
    message->setSource(source ? source : std::make_shared<pal::Object>());
    return message;
  }
  // The call runs on the calling thread, which lets the thread test use it as it is. The actor is
  // the volume component for every type of message, so the tip has to follow from the message
  // alone.
  void deliver(const ZNPPlayerActionMessage& message) {
    tips->receiveActionMessage(message, KeyedActor(ZNPPlayerVolumeComponentKey));
  }
  bool showing() { return tips->isShowingTip(); }
  // Reads the label whether or not the box is on screen, so a test that cares about visibility has
  // to ask showing() as well.
  std::string shownText() { return tips->tipTextField()->stringValue(); }
  // Takes the box away so that the next check starts from nothing shown.
  void hide() { tips->view()->removeFromSuperview(); }

  // Declared first so that the old values are read before the controller exists and before a test
  // writes to them. A test that writes a further preference needs its key added here.
  std::vector<std::pair<const char*, pal::Value>> savedPreferences_{
      {KVPPreferenceIncognitoState,
       KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceIncognitoState)},
      {KVPPreferenceScreenShotPictureSaveMethod,
       KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceScreenShotPictureSaveMethod)}};
  pal::ManualClock clock;
  // Members are built in declaration order and destroyed in reverse. The scope must follow the
  // clock it refers to and precede the controller, so that the manual clock is in force for the
  // controller's whole life.
  pal::Clock::Scope clockScope{clock};
  std::shared_ptr<SceneContext> context = std::make_shared<SceneContext>();
  pal::Ref<KVPScreenWindow> window = KVPScreenWindow::make({800, 450});
  // Last in the list, so it is built from a complete context and is the first member destroyed.
  pal::Ref<KVPPlayerTipsViewController> tips = KVPPlayerTipsViewController::initWithPlayerContext(context);
};

// Each row stages player properties and the screenshot preference, delivers one message and
// compares the box with the expected tip. A new action is covered by adding a row.
TEST_F(PlayerTipsTest, EachActionShowsItsTip) {
  struct Case {
    const char* what;
    const char* type;
    unsigned aspect;
    pal::Value body;
    std::vector<std::pair<const char*, pal::Value>> properties;
    // Decides where a finished screenshot goes: 0 is the clipboard in these rows and 1 a file.
    // Rows about other actions simply pass 1.
    int saveMethod;
    // No value means that the box must stay hidden, which differs from a tip with empty text.
    std::optional<std::string> tip;
  };
  const std::uint8_t pixel[4] = {10, 20, 30, 255};
  // The rows need only the presence of an image: a "did" message with a picture is a successful
  // capture, one with an empty body a failed capture.
  const pal::Value picture(pal::Image::makeWithPixels(1, 1, 4, pixel, sizeof pixel));
  // Volume is rounded, 37.6 giving 38%, while times are cut: 3725000 ms is 1 h, 2 min and 5 s, and
  // 59999 ms stays at 59 s. Seeks are announced on "will" and stay silent on "did"; volume and
  // rate are the other way round.
  const Case cases[] = {
      {"volume, rounded",
       ZNPPlayerVolumeActionType,
       1,
       37.6,
       {{ZNPPlayerVolumePropertyKey, 37.6}},
       1,
       text("Tips Volumn") + "38%"},
      {"volume will",
       ZNPPlayerVolumeActionType,
       0,
       37.6,
       {{ZNPPlayerVolumePropertyKey, 37.6}},
       1,
       std::nullopt},
      {"muted", ZNPPlayerMuteActionType, 1, true, {{ZNPPlayerMutedPropertyKey, true}}, 1, text("Mute")},
      {"unmuted", ZNPPlayerMuteActionType, 1, false, {{ZNPPlayerMutedPropertyKey, false}}, 1, text("Unmute")},
      {"seek will",
       ZNPPlayerSeekActionType,
       0,
       3725000,
       {{ZNPPlayerMediaDurationPropertyKey, 7200000}},
       1,
       "01:02:05/02:00:00"},
      {"seek without duration", ZNPPlayerSeekActionType, 0, 59999, {}, 1, "00:00:59/00:00:00"},
      {"seek did",
       ZNPPlayerSeekActionType,
       1,
       3725000,
       {{ZNPPlayerMediaDurationPropertyKey, 7200000}},
       1,
       std::nullopt},
      {"maximum rate",
       ZNPPlayerRateActionType,
       1,
       2.0,
       {{ZNPPlayerRatePropertyKey, 2.0}},
       1,
       text("Tips Max Rate") + "2.0X"},
      {"minimum rate",
       ZNPPlayerRateActionType,
       1,
       0.5,
       {{ZNPPlayerRatePropertyKey, 0.5}},
       1,
       text("Tips Min Rate") + "0.5X"},
      {"other rate",
       ZNPPlayerRateActionType,
       1,
       1.3,
       {{ZNPPlayerRatePropertyKey, 1.3}},
       1,
       text("Tips Rate") + "1.3X"},
      {"rate will", ZNPPlayerRateActionType, 0, 1.3, {{ZNPPlayerRatePropertyKey, 1.3}}, 1, std::nullopt},
      {"rotate right", ZNPPlayerPictureClockwiseRotationActionType, 1, {}, {}, 1, text("Rotate Right")},
      {"rotate left", ZNPPlayerPictureAntiClockwiseRotationActionType, 1, {}, {}, 1, text("Rotate Left")},
      {"rotate will", ZNPPlayerPictureClockwiseRotationActionType, 0, {}, {}, 1, std::nullopt},
      {"flip vertical", ZNPPlayerPictureVerticalFlipActionType, 1, {}, {}, 1, text("Flip Vertical")},
      {"flip horizontal", ZNPPlayerPictureHorizontalFlipActionType, 1, {}, {}, 1, text("Flip Horizontal")},
      {"enhance on", ZNPPlayerPictureEnhanceActionType, 1, true, {}, 1, text("Enable Quality Enhance")},
      {"enhance off", ZNPPlayerPictureEnhanceActionType, 1, false, {}, 1, text("Disable Quality Enhance")},
      {"enhance without a boolean",
       ZNPPlayerPictureEnhanceActionType,
       1,
       "yes",
       {},
       1,
       text("Disable Quality Enhance")},
      {"audio track", ZNPPlayerAudioTrackSwitchingActionType, 1, 1, {}, 1, text("Tips Audio Track")},
      {"subtitle loaded", ZNPPlayerLoadSubtitleActionType, 1, {}, {}, 1, text("Tips Subtitle Did Loaded")},
      {"subtitle loading", ZNPPlayerLoadSubtitleActionType, 0, {}, {}, 1, text("Tips Subtitle Loading")},
      {"screenshot to the clipboard",
       ZNPPlayerScreenshotActionType,
       1,
       picture,
       {},
       0,
       text("Tips Save To ShearPlate")},
      {"screenshot to a file", ZNPPlayerScreenshotActionType, 1, picture, {}, 1, std::nullopt},
      {"screenshot will", ZNPPlayerScreenshotActionType, 0, {}, {}, 0, std::nullopt},
      // A capture that gave no picture says so, whichever way pictures are kept.
      {"screenshot failed, clipboard",
       ZNPPlayerScreenshotActionType,
       1,
       {},
       {},
       0,
       text("Tips Screenshot Failed")},
      {"screenshot failed, file",
       ZNPPlayerScreenshotActionType,
       1,
       {},
       {},
       1,
       text("Tips Screenshot Failed")},
      {"brightness", ZNPPlayerPictureBrightnessActionType, 1, 20.0, {}, 1, std::nullopt},
      {"play", ZNPPlayerPlayActionType, 1, {}, {}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    // The manual clock does not move in this loop, so the previous row's box would never time out
    // and would make the next silent row fail.
    hide();
    for (const auto& [key, value] : c.properties) {
      // The properties must be in place before the message arrives, because a tip can quote them:
      // the total time in a seek tip comes from the duration property and not from the message
      // body.
      player().setProperty(key, value);
    }
    setPreference(c.saveMethod, KVPPreferenceScreenShotPictureSaveMethod);
    deliver(*action(c.type, c.aspect, c.body));
    ASSERT_EQ(showing(), c.tip.has_value()) << c.what;
    if (c.tip) {
      EXPECT_EQ(shownText(), *c.tip) << c.what;
    }
    for (const auto& [key, value] : c.properties) {
      // Clears what the row staged. Without this, "seek without duration" would inherit 7200000
      // from the row before it and end in 02:00:00 instead of 00:00:00.
      player().setProperty(key, pal::Value());
    }
  }
}

TEST_F(PlayerTipsTest, SettingsRestoredFromAnEntryAndTheManagersOwnSeeksStaySilent) {
  auto entry = ZNPPlayerItem::playerItemWithMediaItem(
      ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/media/clip.mkv")));
  // Volume and rate get real values, so the silence below cannot come from having nothing to
  // display.
  player().setProperty(ZNPPlayerVolumePropertyKey, 50.0);
  player().setProperty(ZNPPlayerRatePropertyKey, 1.5);
  for (const char* type :
       {ZNPPlayerVolumeActionType, ZNPPlayerRateActionType, ZNPPlayerPictureClockwiseRotationActionType,
        ZNPPlayerAudioTrackSwitchingActionType}) {
    // Aspect 1 is the one that announces these actions in the table above; here the entry as
    // source is what keeps them silent.
    deliver(*action(type, 1, {}, entry));
    EXPECT_FALSE(showing()) << type;
  }
  // Subtitle loading is tried with aspect 0, which shows the loading tip when the source is not an
  // entry.
  deliver(*action(ZNPPlayerLoadSubtitleActionType, 0, {}, entry));
  EXPECT_FALSE(showing());

  deliver(*action(ZNPPlayerSeekActionType, 0, 0, context->stack.manager));
  EXPECT_FALSE(showing()) << "repeat-one seek to the start";
  // Same type, aspect and target as the manager's seek; only the source differs, so the source
  // alone decides.
  deliver(*action(ZNPPlayerSeekActionType, 0, 0, context->stack.controller));
  EXPECT_TRUE(showing()) << "a seek from anyone else";
}

TEST_F(PlayerTipsTest, TheBoxStandsAtTheTopLeftOfTheVideoWithTheTipCentredInIt) {
  context->contentView->addSubview(std::make_shared<pal::View>(pal::Rect{0, 0, 800, 450}));  // the video
  tips->showLabelTip("Hello");
  ASSERT_TRUE(showing());
  const pal::Rect box = tips->view()->frame();
  // The y axis points up, so subtracting the box height and 50 from 450 leaves a gap of 50 points
  // between the top of the box and the top edge of the view.
  EXPECT_EQ(box.origin, (pal::Point{15, 450 - KVPPlayerTipsViewController::kBoxHeight - 50}));
  EXPECT_EQ(box.size.height, KVPPlayerTipsViewController::kBoxHeight);
  const pal::Rect label = tips->tipTextField()->frame();
  EXPECT_EQ(label.size.width, box.size.width);
  // The label's frame is in the box's own coordinates, hence the comparison with half the box
  // height and not with a position in the window.
  EXPECT_DOUBLE_EQ(label.midY(), box.size.height / 2);
  // The last subview is drawn over its earlier siblings, so the box has to come after the video
  // view added at the start.
  EXPECT_EQ(context->contentView->subviews().back(), tips->view()) << "on top of the video";

  // The content view changes height: the next tip follows its top edge.
  context->contentView->setFrameSize({800, 300});
  tips->showLabelTip("Hello");
  EXPECT_EQ(tips->view()->frame().origin.y, 300 - KVPPlayerTipsViewController::kBoxHeight - 50);
}

TEST_F(PlayerTipsTest, TheBoxDarkensTheVideoThroughRoundedCorners) {
  context->contentView->addSubview(
      std::make_shared<pal::testing::FilledView>(pal::Rect{0, 0, 800, 450}, pal::Color::whiteColor()));
  tips->showLabelTip("Hi");
  // The window must be drawn before its backing image is read, otherwise the samples would not
  // contain the box.
  window->display();
  const auto shot = window->backingImage();
  // The box is 80 points wider than its label, which leaves about 40 on each side of the text, so
  // a sample 6 points from the left edge meets background and no glyph.
  const pal::Rect box = tips->view()->frame();
  // Black at alpha 0.35 over white, left of the centred text.
  const auto inside = pal::testing::pixelAtPoint(*shot, box.minX() + 6, box.midY());
  for (int channel = 0; channel < 3; ++channel) {
    // Black at 0.35 lets 65 percent of the white through: 255 * 0.65 is 165.75, and the tolerance
    // of 3 absorbs rounding in the drawing.
    EXPECT_NEAR(inside[channel], 255 * 0.65, 3) << channel;
  }
  // The corner radius leaves the very corner white; outside the box the video shows as it is.
  EXPECT_EQ(pal::testing::pixelAtPoint(*shot, box.minX() + 0.5, box.maxY() - 0.5)[0], 255);
  EXPECT_EQ(pal::testing::pixelAtPoint(*shot, box.maxX() + 2, box.midY())[0], 255);
  // Points 6 in from the bottom-left and top-left corners must match, so the fill reaches both
  // ends of the box alike.
  EXPECT_EQ(pal::testing::pixelAtPoint(*shot, box.minX() + 6, box.minY() + 6)[0],
            pal::testing::pixelAtPoint(*shot, box.minX() + 6, box.maxY() - 6)[0]);
}

TEST_F(PlayerTipsTest, TheBoxFollowsTheLabelWidthBeyondTenPointsAndStaysWithinTheWindow) {
  tips->showLabelTip("Volume: 38%");
  const double first = tips->tipTextField()->intrinsicContentSize().width;
  // The box is the label's width plus 80, cut to a whole number: a label of 70.6 points would give
  // 150.
  EXPECT_EQ(tips->view()->frame().size.width, std::trunc(first + 80));

  // A label within ten points of the last keeps the box as it is.
  tips->showLabelTip("Volume: 39%");
  const double second = tips->tipTextField()->intrinsicContentSize().width;
  // Guards the premise of the next check. If the two texts differed by more than ten points, the
  // box would rightly change width and the check would prove nothing.
  ASSERT_LE(std::fabs(second - first), 10);
  EXPECT_EQ(tips->view()->frame().size.width, std::trunc(first + 80));

  // A window narrower than the box: the box keeps 20 points off the window's width once it resizes.
  window->setContentSize({second + 30, 450});
  pal::NotificationCenter::defaultCenter().post(kWindowDidResizeNotification, window);
  EXPECT_EQ(tips->view()->frame().size.width, std::trunc(second + 10));
  // Another window's resize changes nothing.
  window->setContentSize({800, 450});
  // The player's window is already wide again at this point, so a controller that reacted to any
  // window's notification would widen the box here and fail the next check.
  pal::NotificationCenter::defaultCenter().post(kWindowDidResizeNotification,
                                                KVPScreenWindow::make({10, 10}));
  EXPECT_EQ(tips->view()->frame().size.width, std::trunc(second + 10));
  pal::NotificationCenter::defaultCenter().post(kWindowDidResizeNotification, window);
  // The width is now worked out from the second label; the ten-point tolerance had kept the box at
  // the first label's width until the resizes.
  EXPECT_EQ(tips->view()->frame().size.width, std::trunc(second + 80));
}

TEST_F(PlayerTipsTest, TheBoxClosesThreeSecondsAfterTheLatestTip) {
  // On the manual clock this tip starts at 0 s and the next at 2 s, so the first would close at 3
  // s and the second at 5 s.
  tips->showLabelTip("first");
  clock.advance(2s);
  tips->showLabelTip("second");
  EXPECT_EQ(shownText(), "second");
  clock.advance(1s);
  EXPECT_TRUE(showing()) << "the first tip's timer does not close the second";
  // Now at 4.999 s, one millisecond before the second tip is due to close; the next step lands
  // exactly on 5 s.
  clock.advance(1999ms);
  EXPECT_TRUE(showing());
  clock.advance(1ms);
  EXPECT_FALSE(showing());

  // Shown again, the box gets its own three seconds.
  tips->showLabelTip("third");
  EXPECT_TRUE(showing());
  clock.advance(3s);
  EXPECT_FALSE(showing());
}

TEST_F(PlayerTipsTest, ALoadTakesTheTipAwayAtOnce) {
  // Both the start and the end of a load must clear the box. The clock stands still, so the timer
  // cannot be what closes it.
  for (unsigned aspect : {0u, 1u}) {
    tips->showLabelTip("shown");
    ASSERT_TRUE(showing());
    deliver(*action(ZNPPlayerLoadMediaActionType, aspect));
    EXPECT_FALSE(showing()) << aspect;
  }
}

TEST_F(PlayerTipsTest, MessagesFromOtherThreadsChangeTheBoxOnTheMainThread) {
  player().setProperty(ZNPPlayerVolumePropertyKey, 80.0);
  std::thread engine([&] { deliver(*action(ZNPPlayerVolumeActionType, 1, 80.0)); });
  engine.join();
  // The delivery has returned and its thread has ended, yet nothing shows: the change waits in the
  // main queue until it is drained.
  EXPECT_FALSE(showing());
  drainMainQueue();
  ASSERT_TRUE(showing());
  EXPECT_EQ(shownText(), text("Tips Volumn") + "80%");

  std::thread loader([&] { deliver(*action(ZNPPlayerLoadMediaActionType, 0)); });
  loader.join();
  // Hiding is deferred in the same way as showing, so the old tip stays up until the queue runs.
  EXPECT_TRUE(showing());
  drainMainQueue();
  EXPECT_FALSE(showing());

  std::thread subtitles([&] {
    // The thread's own reference to this message ends before the main queue is drained, so the
    // queued work must not depend on it.
    auto error = ZNPPlayerErrorMessage::messageWithError(pal::Error::make("test", 1));
    error->setComponentKey(ZNPPlayerSubtitleComponentKey);
    tips->receiveErrorMessage(*error, KeyedActor(ZNPPlayerSubtitleComponentKey));
  });
  subtitles.join();
  drainMainQueue();
  EXPECT_EQ(shownText(), text("Tips Subtitle Load Failed"));
}

TEST_F(PlayerTipsTest, OnlySubtitleErrorsShowATip) {
  struct Case {
    // No value stands for an error that names no component; it must stay silent like an audio
    // error.
    std::optional<std::string> componentKey;
    bool shown;
  };
  for (const Case& c : {Case{ZNPPlayerSubtitleComponentKey, true}, Case{ZNPPlayerAudioComponentKey, false},
                        Case{std::nullopt, false}}) {
    hide();
    auto error = ZNPPlayerErrorMessage::messageWithError(pal::Error::make("test", 1));
    error->setComponentKey(c.componentKey);
    // The actor is the subtitle component in every row, so it is the key inside the message that
    // decides, not the sender.
    tips->receiveErrorMessage(*error, KeyedActor(ZNPPlayerSubtitleComponentKey));
    EXPECT_EQ(showing(), c.shown) << c.componentKey.value_or("all components");
  }
}

TEST_F(PlayerTipsTest, PinningThePlayerWindowIsAnnounced) {
  WindowTop::setFontTop(*window, true);
  EXPECT_EQ(shownText(), text("Tip Pin Window"));
  // The box is still up from pinning, so this also checks that a newer tip replaces the text of
  // one that is showing.
  WindowTop::setFontTop(*window, false);
  EXPECT_EQ(shownText(), text("Unpin Window"));

  hide();
  WindowTop::setFontTop(*KVPScreenWindow::make({100, 100}), true);
  EXPECT_FALSE(showing()) << "another window";
}

// A pin the desktop cannot honour is announced as refused, not as pinned.
TEST_F(PlayerTipsTest, APinTheDesktopRefusesIsAnnouncedAsRefused) {
  // The notification is posted by hand and setFontTop is not called, which stages a refusal
  // without needing a desktop that refuses. The window therefore has to report itself as not
  // pinned below.
  pal::NotificationCenter::defaultCenter().post(WindowTop::KVPPlayerNotifyDidChangeWindowTop, window,
                                                {{WindowTop::kWindowTopUnavailableKey, pal::Value(true)}});
  EXPECT_EQ(shownText(), text("Tip Pin Window Unavailable"));
  EXPECT_FALSE(WindowTop::fontTop(*window));
}

TEST_F(PlayerTipsTest, IncognitoChangesAreAnnounced) {
  setPreference(true, KVPPreferenceIncognitoState);
  EXPECT_EQ(shownText(), text("Enter Incognito Mode"));
  setPreference(false, KVPPreferenceIncognitoState);
  EXPECT_EQ(shownText(), text("Exit Incognito Mode"));
  hide();
  // A change of another key handed to the observer shows nothing.
  auto manager = KVPPStorageManager::shared();
  // Calls the observer directly with a new value of true, the value that announces incognito for
  // its own key, so only the key can keep it silent.
  tips->observePreferenceValueKey(*manager->getGlobalStorageSpace(), manager, KVPPreferenceVideoAutoEnhance,
                                  {{KVPStorageChangeNewKey, true}});
  EXPECT_FALSE(showing());
}

TEST_F(PlayerTipsTest, PlayModeChangesOfTheScenesManagerAreAnnounced) {
  struct Step {
    // A raw integer, so that the table can also hold 9, a mode without a tip, which must be passed
    // over quietly just like sequential play.
    std::uint64_t mode;
    std::optional<std::string> tip;
  };
  for (const Step& s :
       {Step{ZNPPlayModeShuffle, text("Shuffle")}, Step{ZNPPlayModeRepeatOne, text("Repeat Once")},
        Step{ZNPPlayModeRepeatList, text("Playlist Loop")}, Step{ZNPPlayModeSequential, std::nullopt},
        Step{9, std::nullopt}}) {
    hide();
    context->stack.manager->setPlayMode(s.mode);
    ASSERT_EQ(showing(), s.tip.has_value()) << s.mode;
    if (s.tip) {
      EXPECT_EQ(shownText(), *s.tip);
    }
  }
  hide();
  platformtest::ScriptedStack other;
  // A second stack has its own manager. Shuffle is announced for the scene's manager, so silence
  // here shows that the tips listen to that one alone.
  other.manager->setPlayMode(ZNPPlayModeShuffle);
  EXPECT_FALSE(showing()) << "another manager";
}

TEST_F(PlayerTipsTest, ATipRequestShowsItsTextUnlessItCarriesAView) {
  auto item = std::make_shared<KVPPlayerTipItem>();
  item->setTip("Requested");
  pal::NotificationCenter::defaultCenter().post(KVPPlayerNotificationShowTip, nullptr,
                                                {{kShowTipNofityUserInfo, item}});
  EXPECT_EQ(shownText(), "Requested");

  hide();
  // The item keeps its text "Requested", so the view alone is what suppresses the label tip.
  item->setTipView(std::make_shared<pal::View>());
  pal::NotificationCenter::defaultCenter().post(KVPPlayerNotificationShowTip, nullptr,
                                                {{kShowTipNofityUserInfo, item}});
  EXPECT_FALSE(showing());
  // A request without an item must be tolerated and show nothing.
  pal::NotificationCenter::defaultCenter().post(KVPPlayerNotificationShowTip, nullptr, {});
  EXPECT_FALSE(showing());
}

TEST_F(PlayerTipsTest, AnEmptyTipShowsNothing) {
  tips->showLabelTip("");
  EXPECT_FALSE(showing());
}

TEST_F(PlayerTipsTest, AReleasedControllerIsNotKeptByThePreferenceStorage) {
  pal::Weak<KVPPlayerTipsViewController> weak = tips;
  tips.reset();
  // The fixture held the only reference the test knows of, so expiry proves that neither the
  // preference storage nor another registration keeps the controller alive.
  EXPECT_TRUE(weak.expired());
  setPreference(true, KVPPreferenceIncognitoState);  // no one left to tell
  context->stack.manager->setPlayMode(ZNPPlayModeShuffle);
  // Both changes would have announced a tip while the controller lived; an empty content view
  // shows that no box was added after its release.
  EXPECT_TRUE(context->contentView->subviews().empty());
}

TEST(PlayerTipsTime, TimeTextTruncatesEachPart) {
  struct Case {
    double ms;
    const char* text;
  };
  // Hours are not wrapped or limited to two digits: 360000000 ms divided by 3600000 is 100, giving
  // "100:00:00". Anything under a full second is dropped, so 999 ms reads as zero.
  for (const Case& c : {Case{0, "00:00:00"}, Case{999, "00:00:00"}, Case{59999, "00:00:59"},
                        Case{3725000, "01:02:05"}, Case{7200000, "02:00:00"}, Case{360000000, "100:00:00"}}) {
    EXPECT_EQ(KVPPlayerTipsViewController::timeString(c.ms), c.text) << c.ms;
  }
}

}  // namespace
