// The control bar's progress element: made by name from the layout resource, following the position, loads
// and load failures, a drag that pauses, seeks and resumes (through window events), the hover preview as a
// time tip or as a thumbnail decoded once the pointer has rested 300 ms (manual clock), stale thumbnails
// dropped, scrolls that step the position and the volume, and the thumbnail target size.

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include <spdlog/sinks/ostream_sink.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElementClasses.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlLayout.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSlider.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using controltest::actionMessage;
using controltest::drainMainQueue;
using controltest::entryFor;
using controltest::errorMessage;
using pal::Event;
using pal::EventType;
using platformtest::KeyedActor;

const KeyedActor kLoader(ZNPPlayerMediaLoaderComponentKey);
const KeyedActor kTime(ZNPPlayerTimeComponentKey);

// Thumbnail requests wait until the test answers them, from a thread of the generator's own.
struct ThumbnailRequest {
  std::int64_t time;
  pal::Size targetSize;
  // Takes the requested time, the picture, a second time and an error. On failure the tests pass a
  // null picture, 0 as the second time and the error. It is kept by value, so it can be called
  // long after the request returned.
  ZNPMediaInfoGenerator::ImageHandler handler;
};

// Decodes nothing: each requested time becomes one entry in the player's list, and a test answers
// it when it likes, or not at all. That makes late, stale and failed answers easy to stage.
class ThumbnailGenerator : public ZNPMediaInfoGenerator {
 public:
  ThumbnailGenerator(pal::Ref<ZNPMediaItem> media, std::vector<ThumbnailRequest>& requests)
      : ZNPMediaInfoGenerator(std::move(media)), requests_(requests) {}
  void generateImageForTimes(const std::vector<std::int64_t>& times,
                             const pal::Size& targetSize,
                             const ImageHandler& handler) override {
    for (auto time : times) {
      requests_.push_back({time, targetSize, handler});
    }
  }

 private:
  // Refers to the list inside the player, so the player must outlive its generators.
  std::vector<ThumbnailRequest>& requests_;
};

class ThumbnailPlayer : public platformtest::ScriptedPlayer {
 public:
  MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(const pal::Ref<ZNPMediaItem>&) const override {
    // Every generator made here writes to the same list, so the request counts in the tests hold
    // however many generators the element asks for.
    return [this](const pal::Ref<ZNPMediaItem>& media) {
      return std::make_shared<ThumbnailGenerator>(media, requests);
    };
  }
  // Mutable because the generators are made from a const method yet need to append to the list.
  mutable std::vector<ThumbnailRequest> requests;
};

pal::Ref<pal::Image> redPixel() {
  const std::uint8_t pixel[4] = {255, 0, 0, 255};
  return pal::Image::makeWithPixels(1, 1, 4, pixel, 4);
}

// The element's view lies at (50, 30) of an 800 x 450 content view in a window, 400 x 20, without time
// labels: one point of slider per thousand milliseconds of a 400 000 ms entry.
class ProgressSliderElement : public ::testing::Test {
 protected:
  ProgressSliderElement() {
    // Has to come before makeElementNamed(), which finds the class by its name.
    KVPPlayerControlElementClasses::registerElementClasses();
    context->manager = manager;
    context->contentView = std::make_shared<pal::View>(pal::Rect{0, 0, 800, 450});
    window->setContentView(context->contentView);
    player->setProperty(ZNPPlayerVolumeRangePropertyKey,
                        ZNPPlayerVolumeRange::valueWithVolumeRange({0, 100, 200}));
    element = std::dynamic_pointer_cast<KVPPlayerControlSlider>(
        KVPPlayerControlElement::makeElementNamed("KVPPlayerControlSlider"));
    // The context gets its manager and content view first. The preview is later placed in that
    // content view, beside the element's own view and not inside it.
    element->setPlayerContext(context);
    element->setFrame({50, 30, 400, 20});
    context->contentView->addSubview(element->elementView());
  }
  // Runs work still queued while the element and player exist, since members are destroyed after
  // this body. Left in the queue, it would run during a later test.
  ~ProgressSliderElement() override { drainMainQueue(); }

  KVPPlayerSliderControlView& view() { return element->sliderControlView(); }
  pal::View& preview() { return *element->previewViewController()->view(); }
  // Leaving the slider both detaches and hides the preview, so showing means attached to the
  // content view and not hidden.
  bool previewShows() { return preview().superview() == context->contentView.get() && !preview().isHidden(); }
  // The setting lives in storage shared by the process and outlasts a test, so each test that
  // depends on the preview's kind sets it first. It takes effect at the next hover, without a new
  // load.
  void setShowPreview(bool thumbnails) {
    KVPPStorageManager::shared()->setPreferenceValue(pal::Value(thumbnails),
                                                     KVPPreferencePlayerSliderShowPreview);
  }

  // Makes the entry current (with these video streams, when given) and announces its load.
  void load(std::int64_t duration, std::optional<pal::Array> videoInfos = std::nullopt) {
    auto entry = entryFor("/media/movie.mkv");
    if (videoInfos) {
      // Set before the load is announced, because the thumbnail size is worked out from these
      // streams during the load.
      entry->mediaItem()->setValueForMediaAttributeKey(pal::Value(*videoInfos),
                                                       kZNPMediaVideoInfosAttributeKey);
    }
    controller->loadPlayerItem(entry);
    player->setProperty(ZNPPlayerMediaDurationPropertyKey, duration);
    // State 0 announces the start of an action and 1 its completion. The start disables and clears
    // the slider; the completion reads the duration set above and enables it again.
    element->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 0), kLoader);
    element->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 1), kLoader);
    drainMainQueue();
    // Forgets what the load itself sent, so a test's action list holds just what its own events
    // caused.
    player->clearActions();
  }
  static pal::Array video(std::int64_t width, std::int64_t height) {
    return {pal::Value(pal::Dictionary{{kZNPVideoInfoWidthAttributeKey, pal::Value(width)},
                                       {kZNPVideoInfoHeightAttributeKey, pal::Value(height)}})};
  }
  std::vector<std::string> actionTypes() {
    std::vector<std::string> types;
    for (const auto& action : player->actions()) {
      types.push_back(action.type);
    }
    return types;
  }
  std::vector<std::int64_t> seekTargets() {
    std::vector<std::int64_t> targets;
    for (const auto& action : player->actions(ZNPPlayerSeekActionType)) {
      targets.push_back(action.payload.intValue());
    }
    return targets;
  }
  // A point of the element's view, in window coordinates.
  pal::Point at(double x) const { return {50 + x, 40}; }
  void mouse(EventType type, double x) {
    // Moves the timestamp on by 10 ms per event, so that no two mouse events in a test share a
    // time.
    eventTime += 0.01;
    window->sendEvent(Event::mouseEvent(type, at(x), 0, eventTime));
  }

  pal::ManualClock clock;
  // Declared after the clock and before the element: the manual clock is in force when the element
  // is made, stays so until it is gone, and is released before the clock itself is destroyed.
  pal::Clock::Scope clockScope{clock};
  pal::Ref<ThumbnailPlayer> player = std::make_shared<ThumbnailPlayer>();
  pal::Ref<ZNPPlayerController> controller = ZNPPlayerController::controllerWithPlayer(player);
  pal::Ref<ZNPPlayerManager> manager = ZNPPlayerManager::managerWithPlayerController(controller);
  pal::Ref<platformtest::TestPlayerContext> context = std::make_shared<platformtest::TestPlayerContext>();
  pal::Ref<pal::Window> window = pal::Window::make({800, 450});
  pal::Ref<KVPPlayerControlSlider> element;
  double eventTime = 1;
};

TEST_F(ProgressSliderElement, TheLayoutResourceMakesItByNameWithTimesShownAndReportNames) {
  auto bar = std::make_shared<pal::View>(pal::Rect{0, 0, 500, 56});
  auto layout = std::make_shared<KVPPlayerControlLayout>(bar, context);
  // Choosing the mode is what builds the elements from the layout resource; the drain lets queued
  // work finish before they are looked up.
  layout->setCurrentLayouMode(kLayoutFullMode);
  drainMainQueue();
  ASSERT_TRUE(layout->elements().contains("KVPPlayerControlSlider"));
  auto made =
      std::dynamic_pointer_cast<KVPPlayerControlSlider>(layout->elements().at("KVPPlayerControlSlider"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->elementView()->superview(), bar.get());
  // On a bar 500 wide the element keeps 12 points free on each side: 500 - 12 - 12 = 476.
  EXPECT_EQ(made->elementView()->frame(), (pal::Rect{12, 30, 476, 20}));
  EXPECT_TRUE(made->sliderControlView().showTime()) << "the Full mode's options show the times";
  EXPECT_EQ(made->sliderControlView().delegate(), made.get());
  const auto slider = made->sliderControlView().slider()->sharedFrom<pal::Object>();
  EXPECT_EQ(MZRDataReportResponder::dataReportActionName(slider), std::optional<std::string>("点击进度"));
  EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(slider), std::optional<std::string>("进度条"));

  made->setUserInfo(pal::Dictionary{});
  EXPECT_FALSE(made->sliderControlView().showTime()) << "a missing key hides the times";
}

TEST_F(ProgressSliderElement, PositionFollowsTheTimeReadBackAndSeekAnnouncements) {
  load(400000);
  // The player says 5000 while the message below says 1, so the expected 5000 can only have been
  // read back.
  player->setProperty(ZNPPlayerCurrentTimePropertyKey, 5000);
  // The value is read from the controller, not taken from the message.
  element->receivePropertyMessage(
      *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerCurrentTimePropertyKey, pal::Value(1)),
      kTime);
  EXPECT_EQ(view().currentPlayTime(), 5000);

  player->setProperty(ZNPPlayerCurrentTimePropertyKey, 6000);
  // A duration message refreshes the position too, from 5000 to 6000, yet the new duration of
  // 900000 is not taken over.
  player->setProperty(ZNPPlayerMediaDurationPropertyKey, 900000);
  element->receivePropertyMessage(*ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(
                                      ZNPPlayerMediaDurationPropertyKey, pal::Value(900000)),
                                  kTime);
  EXPECT_EQ(view().currentPlayTime(), 6000);
  EXPECT_EQ(view().duration(), 400000) << "the duration shown changes only at load";

  auto seekWill = actionMessage(ZNPPlayerSeekActionType, 0);
  // Here the message body is used, because the player still reports the old time when a seek is
  // announced. The completion below carries 7, which must be ignored, or the position would jump
  // back to the start.
  seekWill->setBody(pal::Value(123000));
  element->receiveActionMessage(*seekWill, kTime);
  EXPECT_EQ(view().currentPlayTime(), 123000) << "moved before the player reports the new time";
  auto seekDid = actionMessage(ZNPPlayerSeekActionType, 1);
  seekDid->setBody(pal::Value(7));
  element->receiveActionMessage(*seekDid, kTime);
  EXPECT_EQ(view().currentPlayTime(), 123000);
}

TEST_F(ProgressSliderElement, TimesFromTheEngineThreadReachTheViewOnTheMainQueue) {
  load(400000);
  player->setProperty(ZNPPlayerCurrentTimePropertyKey, 42000);
  std::thread([&] {
    element->receivePropertyMessage(*ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(
                                        ZNPPlayerCurrentTimePropertyKey, pal::Value(42000)),
                                    kTime);
  }).join();
  // The thread has been joined, so the message was delivered. The position is still 0 because the
  // update waits in the main queue, and views are changed on the main thread.
  EXPECT_EQ(view().currentPlayTime(), 0);
  drainMainQueue();
  EXPECT_EQ(view().currentPlayTime(), 42000);
}

TEST_F(ProgressSliderElement, ALoadDisablesUntilDoneAndShowsANegativeDurationAsZero) {
  load(400000);
  // Gives the bar a position other than zero, so that the reset at the start of the next load can
  // be seen.
  player->setProperty(ZNPPlayerCurrentTimePropertyKey, 5000);
  element->receivePropertyMessage(*ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(
                                      ZNPPlayerCurrentTimePropertyKey, pal::Value(5000)),
                                  kTime);
  element->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 0), kLoader);
  EXPECT_FALSE(view().enable());
  EXPECT_FALSE(view().slider()->isEnabled());
  EXPECT_EQ(view().duration(), 0);
  EXPECT_EQ(view().currentPlayTime(), 0);

  // A negative duration is shown as 0, and the slider is enabled all the same: completion of the
  // load decides that, not the length.
  player->setProperty(ZNPPlayerMediaDurationPropertyKey, -5);
  element->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 1), kLoader);
  EXPECT_TRUE(view().enable());
  EXPECT_TRUE(view().slider()->isEnabled());
  EXPECT_EQ(view().duration(), 0);
}

TEST_F(ProgressSliderElement, OnlyALoaderErrorToEveryComponentDisablesTheSlider) {
  struct Case {
    std::optional<std::string> componentKey;
    // A reference, so the actor has to live as long as the table; the subtitle actor is declared
    // before it for that reason.
    const KeyedActor& actor;
    bool disables;
  };
  const KeyedActor subtitle(ZNPPlayerSubtitleComponentKey);
  // An error without a component key is meant for every component. Both conditions are needed: the
  // second row has the right sender but a narrower address, the third the right address but
  // another sender.
  const Case cases[] = {
      {std::nullopt, kLoader, true},
      {std::string(ZNPPlayerSubtitleComponentKey), kLoader, false},
      {std::nullopt, subtitle, false},
  };
  for (const Case& c : cases) {
    // Loading again in each round enables the slider after the first row has disabled it.
    load(400000);
    element->receiveErrorMessage(*errorMessage(c.componentKey), c.actor);
    drainMainQueue();
    EXPECT_EQ(view().enable(), !c.disables) << c.actor.actorIdentifier();
  }
}

TEST_F(ProgressSliderElement, ADragWhilePlayingPausesSeeksAlongAndPlaysAtTheRelease) {
  setShowPreview(false);
  load(400000);
  // The element looks at this property to decide whether a drag must pause playback and later
  // resume it.
  player->setProperty(ZNPPlayerIsPausedPropertyKey, false);
  mouse(EventType::LeftMouseDown, 100);
  EXPECT_EQ(actionTypes(), (std::vector<std::string>{ZNPPlayerPauseActionType, ZNPPlayerSeekActionType}))
      << "the pause comes before the first seek";
  mouse(EventType::LeftMouseDragged, 150);
  mouse(EventType::LeftMouseDragged, 200);
  EXPECT_TRUE(previewShows()) << "the time tip follows the drag";
  mouse(EventType::LeftMouseUp, 200);
  const auto targets = seekTargets();
  // The press at 100 and the drags to 150 and 200 make three seeks. The release repeats the point
  // 200 and so adds none.
  ASSERT_EQ(targets.size(), 3u) << "the release at the last drag's point seeks no more";
  EXPECT_LT(targets[0], targets[1]);
  EXPECT_LT(targets[1], targets[2]);
  // 200 points at 1000 ms each give 200 000 ms; the tolerance of 2000 ms allows for two points of
  // knob geometry.
  EXPECT_NEAR(static_cast<double>(targets[2]), 200000, 2000);
  EXPECT_EQ(actionTypes().back(), ZNPPlayerPlayActionType);
  EXPECT_EQ(player->actions(ZNPPlayerPlayActionType).size(), 1u);
  EXPECT_EQ(player->actions(ZNPPlayerPlayActionType)[0].source, element);
  EXPECT_FALSE(element->playPaused());
}

TEST_F(ProgressSliderElement, ALoadInTheMiddleOfADragEndsTheSeekAndResumesPlayback) {
  setShowPreview(false);
  load(400000);
  player->setProperty(ZNPPlayerIsPausedPropertyKey, false);
  mouse(EventType::LeftMouseDown, 100);
  mouse(EventType::LeftMouseDragged, 150);
  // A load begins: the slider is disabled under the pressed button.
  element->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 0), kLoader);
  EXPECT_FALSE(view().slider()->isEnabled());
  EXPECT_EQ(actionTypes(), (std::vector<std::string>{ZNPPlayerPauseActionType, ZNPPlayerSeekActionType,
                                                     ZNPPlayerSeekActionType, ZNPPlayerPlayActionType}))
      << "the cancelled drag seeks no more and resumes playback";
  EXPECT_FALSE(element->playPaused());
  mouse(EventType::LeftMouseUp, 200);
  EXPECT_EQ(player->actions(ZNPPlayerPlayActionType).size(), 1u) << "the late release adds nothing";
}

TEST_F(ProgressSliderElement, ADragWhilePausedNeitherPausesNorPlays) {
  setShowPreview(false);
  load(400000);
  player->setProperty(ZNPPlayerIsPausedPropertyKey, true);
  mouse(EventType::LeftMouseDown, 100);
  mouse(EventType::LeftMouseDragged, 300);
  mouse(EventType::LeftMouseUp, 300);
  // Still true after the release: the drag found the player paused, so the release must not start
  // it. After a drag that began while playing, it is false again.
  EXPECT_TRUE(element->playPaused());
  EXPECT_EQ(seekTargets().size(), 2u);
  EXPECT_TRUE(player->actions(ZNPPlayerPauseActionType).empty());
  EXPECT_TRUE(player->actions(ZNPPlayerPlayActionType).empty());
}

TEST_F(ProgressSliderElement, AClickSeeksOnceAtThePressAndResumesAtTheRelease) {
  setShowPreview(false);
  load(400000);
  mouse(EventType::LeftMouseDown, 250);
  mouse(EventType::LeftMouseUp, 250);
  EXPECT_EQ(actionTypes(), (std::vector<std::string>{ZNPPlayerPauseActionType, ZNPPlayerSeekActionType,
                                                     ZNPPlayerPlayActionType}));
}

TEST_F(ProgressSliderElement, WithTheTimeTipAHoverShowsTheTimeAndAnExitTakesItAway) {
  setShowPreview(false);
  load(400000);
  // The fraction is dropped: 125000.9 ms is 125 whole seconds, shown as 2 minutes 5 seconds. The
  // tip also lands at exactly 50 + 125 = 175, with no trace of the 0.9 ms.
  element->hoverAtSliderTime(view(), 125000.9);
  ASSERT_TRUE(previewShows());
  EXPECT_EQ(element->previewViewController()->timeTipsView()->superview(), &preview());
  EXPECT_EQ(element->previewViewController()->timeTipsView()->titleLayer()->string(), "00:02:05");
  EXPECT_EQ(preview().frame().origin.x, 50 + 125) << "its left edge at the slider's point for the time";

  element->sliderControlViewDidmouserExit(view());
  EXPECT_EQ(preview().superview(), nullptr);
  EXPECT_TRUE(preview().isHidden());
  element->hoverAtSliderTime(view(), 1000);
  EXPECT_TRUE(previewShows()) << "the next hover shows it again";
  element->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 0), kLoader);
  EXPECT_FALSE(previewShows()) << "a load takes it away";
}

TEST_F(ProgressSliderElement, ThumbnailsAreAskedOnceForTheTimeThePointerRestsOver) {
  setShowPreview(true);
  load(400000, video(1920, 1080));
  element->hoverAtSliderTime(view(), 10000);
  EXPECT_FALSE(previewShows()) << "the preview leaves the screen until a picture comes";
  clock.advance(100ms);
  drainMainQueue();
  element->hoverAtSliderTime(view(), 20000);
  // Now 399 ms after the first hover but 299 ms after the second. No request yet means that the
  // second hover restarted the wait; one more millisecond completes its 300.
  clock.advance(299ms);
  drainMainQueue();
  EXPECT_TRUE(player->requests.empty());
  clock.advance(1ms);
  drainMainQueue();
  ASSERT_EQ(player->requests.size(), 1u);
  EXPECT_EQ(player->requests[0].time, 20000);
  EXPECT_EQ(player->requests[0].targetSize, (pal::Size{240, 134}));

  const auto handler = player->requests[0].handler;
  std::thread([&] { handler(20000, redPixel(), 20000, nullptr); }).join();
  EXPECT_FALSE(previewShows()) << "the answer is shown on the main thread";
  drainMainQueue();
  ASSERT_TRUE(previewShows());
  const auto& card = element->previewViewController()->preImageView();
  EXPECT_EQ(card->superview(), &preview());
  EXPECT_EQ(card->titleLayer()->string(), "00:00:20");
  // The thumbnail card is centred on the point, at 50 + 20 = 70, unlike the time tip, which puts
  // its left edge there.
  EXPECT_EQ(preview().frame().midX(), 50 + 20) << "centred over the slider's point for the time";
}

TEST_F(ProgressSliderElement, ThumbnailsForAnEarlierTimeOrAfterTheExitAreDropped) {
  setShowPreview(true);
  load(400000, video(640, 480));
  element->hoverAtSliderTime(view(), 10000);
  clock.advance(300ms);
  drainMainQueue();
  ASSERT_EQ(player->requests.size(), 1u);
  // This hover changes the time wanted to 30000, so the answer for 10000 no longer matches and is
  // discarded on arrival.
  element->hoverAtSliderTime(view(), 30000);
  player->requests[0].handler(10000, redPixel(), 10000, nullptr);
  drainMainQueue();
  EXPECT_FALSE(previewShows()) << "the pointer has moved on";

  clock.advance(300ms);
  drainMainQueue();
  ASSERT_EQ(player->requests.size(), 2u);
  // Leaves after the request has gone out. Its time still matches the last hover, so it is the
  // exit that must make the answer void.
  element->sliderControlViewDidmouserExit(view());
  player->requests[1].handler(30000, redPixel(), 30000, nullptr);
  drainMainQueue();
  EXPECT_FALSE(previewShows()) << "the preview was hidden";

  // Leaving before the rest is over asks for nothing.
  element->hoverAtSliderTime(view(), 50000);
  element->sliderControlViewDidmouserExit(view());
  clock.advance(300ms);
  drainMainQueue();
  EXPECT_EQ(player->requests.size(), 2u);
}

TEST_F(ProgressSliderElement, AFailedThumbnailShowsTheTimeOverAnEmptyPicture) {
  setShowPreview(true);
  load(400000, video(640, 480));
  element->hoverAtSliderTime(view(), 61000);
  clock.advance(300ms);
  drainMainQueue();
  ASSERT_EQ(player->requests.size(), 1u);
  // The card's time must come from the request, 61000 ms or 1 minute 1 second, because the second
  // time in a failed answer is 0.
  player->requests[0].handler(61000, nullptr, 0, pal::Error::make("decoder", 3));
  drainMainQueue();
  ASSERT_TRUE(previewShows());
  EXPECT_EQ(element->previewViewController()->preImageView()->titleLayer()->string(), "00:01:01");
}

TEST_F(ProgressSliderElement, WithoutAVideoStreamThumbnailModeShowsNothingAndTheTipStillShows) {
  // An empty stream list leaves no thumbnail size, so even a full second of rest, well past 300
  // ms, asks for nothing. The time tip needs no picture and is not affected.
  load(400000, pal::Array{});
  setShowPreview(true);
  element->hoverAtSliderTime(view(), 10000);
  clock.advance(1s);
  drainMainQueue();
  EXPECT_TRUE(player->requests.empty());
  EXPECT_FALSE(previewShows());

  setShowPreview(false);
  element->hoverAtSliderTime(view(), 10000);
  EXPECT_TRUE(previewShows());
}

TEST_F(ProgressSliderElement, ScrollStepsFollowTheDeltasAndTheDevicesDirection) {
  struct Case {
    double delta;
    bool inverted;
    std::int64_t seekStep;
    std::int64_t volumeStep;
  };
  // The seek step is -100 ms per unit of delta, so 1.5 gives -150. The volume step is a tenth of
  // the delta cut towards zero, so 25 gives 2 and 9.9 gives 0. An inverted device flips both
  // signs, and a tiny delta such as 0.004 rounds away to no step.
  const Case cases[] = {
      {1.5, false, -150, 0}, {1.5, true, 150, 0},    {25, false, -2500, 2}, {25, true, 2500, -2},
      {9.9, false, -990, 0}, {-30, false, 3000, -3}, {0.004, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KVPPlayerControlSlider::seekStepForScroll(c.delta, c.inverted), c.seekStep) << c.delta;
    EXPECT_EQ(KVPPlayerControlSlider::volumeStepForScroll(c.delta, c.inverted), c.volumeStep) << c.delta;
  }
}

TEST_F(ProgressSliderElement, ScrollsSeekHorizontallyAndChangeTheVolumeVertically) {
  load(400000);
  player->setProperty(ZNPPlayerCurrentTimePropertyKey, 60000);
  player->setProperty(ZNPPlayerVolumePropertyKey, 50.0);
  // The last argument gives the direction: 2 seeks, 1 changes the volume. The horizontal delta of
  // -1.5 gives +150 ms, so the seek goes to 60000 + 150 = 60150, an absolute time.
  element->mouseScrolled(view(), Event::scrollWheelEvent(at(10), 0, 1, -1.5, 0, true), 2);
  ASSERT_EQ(seekTargets(), (std::vector<std::int64_t>{60150}));
  EXPECT_EQ(player->actions(ZNPPlayerSeekActionType)[0].source, element);

  element->mouseScrolled(view(), Event::scrollWheelEvent(at(10), 0, 1, 0, 25, true), 1);
  const auto volumes = player->actions(ZNPPlayerVolumeActionType);
  ASSERT_EQ(volumes.size(), 1u);
  // The payload is the new volume, not the step: 50 plus the step of 2 for a delta of 25.
  EXPECT_DOUBLE_EQ(volumes[0].payload.doubleValue(), 52);
  EXPECT_EQ(volumes[0].source, element);

  player->clearActions();
  // Both deltas are large enough for a step, so an empty action list shows that direction 3 itself
  // is refused.
  element->mouseScrolled(view(), Event::scrollWheelEvent(at(10), 0, 1, 5, 25, true), 3);
  EXPECT_TRUE(player->actions().empty()) << "no other direction does anything";
}

TEST_F(ProgressSliderElement, ThumbnailTargetSizeFollowsTheVideosShape) {
  struct Case {
    std::int64_t width;
    std::int64_t height;
    pal::Size size;
  };
  // The heights fit 120 × height / width, cut to a whole number and doubled. For 1920x1080 that is
  // 67.5, then 67, then 134; for 1080x1920 it is 213, then 426. The result is at least 2, as
  // 100000x1 shows. A zero width or height gives the fixed 120 x 90 and avoids dividing by zero.
  const Case cases[] = {
      {1920, 1080, {240, 134}},
      {640, 480, {240, 180}},
      {1080, 1920, {240, 426}},
      {0, 1080, {120, 90}},
      {1920, 0, {120, 90}},
      // Videos at least twice as wide as high keep the same 120-point box, never a zero width.
      {2560, 1080, {240, 100}},
      {1920, 480, {240, 60}},
      {100000, 1, {240, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KVPPlayerControlSlider::imageSizeForVideo(c.width, c.height), c.size)
        << c.width << "x" << c.height;
  }
}

TEST_F(ProgressSliderElement, EachLoadSetsTheTargetFromTheFirstStreamAndLogsWhatIsMissing) {
  std::ostringstream logged;
  // The sink writes into the local stream above, so the stream must exist for as long as the sink
  // is registered.
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
  MZRLog::addLogger(sink);
  load(400000, video(1080, 1920));
  EXPECT_EQ(element->imageSize(), (pal::Size{240, 426}));
  element->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 0), kLoader);
  EXPECT_EQ(element->imageSize(), (pal::Size{})) << "zero from the start of a load";

  // A stream with a zero side still gets the fallback size, so thumbnails remain possible; having
  // no stream at all leaves the size at zero. The two cases log different messages.
  load(400000, video(0, 720));
  EXPECT_EQ(element->imageSize(), (pal::Size{120, 90}));
  EXPECT_NE(logged.str().find("videoInfo error, width=0, height=720"), std::string::npos);
  load(400000, pal::Array{});
  EXPECT_EQ(element->imageSize(), (pal::Size{}));
  EXPECT_NE(logged.str().find("vidoeInfos count is 0"), std::string::npos);
  // Must happen before the stream goes out of scope, or later log lines would be written to a
  // destroyed object. The checks above are expectations, which do not leave the test early, so a
  // failed one does not skip this line.
  MZRLog::removeLogger(sink);
}

}  // namespace
