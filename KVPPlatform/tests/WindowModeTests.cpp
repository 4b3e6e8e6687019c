// The window mode after a load: the window fitted to the first video stream within the screen and the
// window's minimum size, full screen entered once, mode 0 and unknown modes leaving the window alone, the
// fit again when any window begins to leave full screen, streams read on demand from the decoder queue,
// and notices from other threads moved to the main queue.

#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>

#include <sstream>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Player/WindowMode/KVPPlayerWindowMode.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/WindowNotifications.h"

namespace {

using platformtest::KeyedActor;
using platformtest::ScriptedPlayer;

using platformtest::drainMainQueue;

// A generator whose answer the test hands over, from whichever thread it likes.
class HeldGenerator : public ZNPMediaInfoGenerator {
 public:
  using ZNPMediaInfoGenerator::ZNPMediaInfoGenerator;
  // Keeps the handler instead of answering, so a load stays waiting until a test calls pending[i].
  // The lock covers the append, since a request may come from a thread other than the test's.
  void generateMediaInfoWithCompletionHandler(const MediaInfoHandler& handler) override {
    std::lock_guard lock(mutex);
    pending.push_back(handler);
  }
  std::mutex mutex;
  std::vector<MediaInfoHandler> pending;
};

// A scripted player that offers a generator for every media item, and remembers the last one made.
class GeneratingPlayer : public ScriptedPlayer {
 public:
  // The maker captures this player, so the player must outlive it. A maker call replaces
  // lastGenerator, which lets a test clear the pointer and see from its staying null that no
  // streams were asked for.
  MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(const pal::Ref<ZNPMediaItem>&) const override {
    return [this](const pal::Ref<ZNPMediaItem>& media) {
      auto generator = std::make_shared<HeldGenerator>(media);
      lastGenerator = generator;
      return generator;
    };
  }
  // Mutable because the override that hands out the maker is const.
  mutable pal::Ref<HeldGenerator> lastGenerator;
};

// The scene as the window mode sees it: a manager and a content view in a window with a place on screen.
class SceneContext : public platformtest::TestPlayerContext {
 public:
  SceneContext()
      : player(std::make_shared<GeneratingPlayer>()),
        controller(ZNPPlayerController::controllerWithPlayer(player)) {
    manager = ZNPPlayerManager::managerWithPlayerController(controller);
    contentView = std::make_shared<pal::View>(pal::Rect{0, 0, 800, 428});
  }

  // Declared before the controller, whose initializer uses it; swapping the two would build the
  // controller from an unset player.
  pal::Ref<GeneratingPlayer> player;
  pal::Ref<ZNPPlayerController> controller;
};

// Builds the value stored under kZNPMediaVideoInfosAttributeKey: one dictionary per size, in the
// order given, so the first size is the first stream. Widths and heights are cut to whole numbers.
pal::Value streams(std::initializer_list<pal::Size> sizes) {
  pal::Array list;
  for (const pal::Size& size : sizes) {
    list.push_back(pal::Dictionary{{kZNPVideoInfoWidthAttributeKey, static_cast<std::int64_t>(size.width)},
                                   {kZNPVideoInfoHeightAttributeKey, static_cast<std::int64_t>(size.height)},
                                   {kZNPVideoInfoCodecAttributeKey, "h264"}});
  }
  return list;
}

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)) {
    MZRLog::addLogger(sink_);
  }
  // Takes the sink out of the logger before the members are destroyed, because the sink writes
  // into stream_ by reference. For the same reason stream_ is declared ahead of sink_.
  ~LogCapture() { MZRLog::removeLogger(sink_); }
  std::string text() const { return stream_.str(); }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// The player window starts as an 800 x 450 frame at (100, 200) on a 1440 x 900 screen, with the player
// scene's minimum of 250 x 140.
class WindowModeTest : public ::testing::Test {
 protected:
  // Its centre is (500, 425), the point a fit has to keep.
  static inline const pal::Rect kStartFrame{100, 200, 800, 450};

  // The window mode already exists when this body runs and was given just the context. It has to
  // reach the window through the context's content view, so the view must be put into the window
  // before a load is sent.
  WindowModeTest() {
    savedScreen_ = KVPScreenWindow::mainScreenVisibleFrame();
    KVPScreenWindow::setMainScreenVisibleFrame({0, 0, 1440, 900});
    window->setContentView(context->contentView);
    window->setFrame(kStartFrame, false, false);
    window->setMinSize({250, 140});
    // Counts the calls, then lets the headless toggle do the switch, so the style mask and the
    // notices still change as they would without the counter. The previous toggle is returned and
    // kept for the destructor.
    savedToggle_ =
        WindowTop::setPlatformToggleFullScreen([this](pal::Window& w, const pal::Ref<pal::Object>& s) {
          ++platformToggles;
          WindowTop::headlessToggleFullScreen(w, s);
        });
  }
  // The screen frame, the preference and the toggle are shared by the whole process, so they are
  // put back for the next test. The toggle also captures this fixture and must not stay installed
  // after it.
  ~WindowModeTest() override {
    setMode(savedMode_);
    KVPScreenWindow::setMainScreenVisibleFrame(savedScreen_);
    WindowTop::setPlatformToggleFullScreen(savedToggle_);
  }

  void setMode(pal::Value mode) {
    KVPPStorageManager::shared()->setPreferenceValue(std::move(mode), KVPPreferencePlayerWindowMode);
  }
  // Makes an entry with the streams (null: never read) current.
  pal::Ref<ZNPPlayerItem> loadEntry(const pal::Value& videoInfos) {
    auto media = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/media/clip.mkv"));
    // Leaving the attribute unset is not the same as storing an empty array: unset streams are
    // asked for from the generator, while an empty array counts as already read.
    if (!videoInfos.isNull()) {
      media->setValueForMediaAttributeKey(videoInfos, kZNPMediaVideoInfosAttributeKey);
    }
    auto entry = ZNPPlayerItem::playerItemWithMediaItem(media);
    context->controller->loadPlayerItem(entry);
    return entry;
  }
  // Aspect 0 is the notice before the load and 1 the one after it. The message goes straight to
  // the window mode on the calling thread, so a test picks the thread by where it calls this.
  void sendLoad(unsigned aspect) {
    auto message =
        ZNPPlayerActionMessage::messageWithPlayerScheme("test", ZNPPlayerLoadMediaActionType, aspect);
    mode->receiveActionMessage(*message, KeyedActor(ZNPPlayerMediaLoaderComponentKey));
  }
  pal::Rect frame() const { return window->screenFrame(); }

  // Comes before the window mode, which is built from it; members are destroyed in reverse, so the
  // window mode goes first.
  std::shared_ptr<SceneContext> context = std::make_shared<SceneContext>();
  pal::Ref<KVPScreenWindow> window = KVPScreenWindow::make({800, 428});
  pal::Ref<KVPPlayerWindowMode> mode = KVPPlayerWindowMode::initWithPlayerContext(context);
  int platformToggles = 0;

 private:
  // Read while the members are initialized, before a test can call setMode, so it holds the value
  // from before the test.
  pal::Value savedMode_ = KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferencePlayerWindowMode);
  pal::Rect savedScreen_;
  WindowTop::PlatformToggle savedToggle_;
};

TEST_F(WindowModeTest, FittingToTheVideoKeepsTheCentreWithinScreenAndMinimum) {
  struct Case {
    const char* what;
    pal::Value infos;
    pal::Size expected;
  };
  // On the 1440 x 900 screen, 1920 x 1080 is scaled by 1440 / 1920 to 810 high, and 1000 x 1200 by
  // 900 / 1200 to 750 wide. The minimum works on each side by itself: 200 x 100 becomes 250 x 140
  // and loses its 2:1 shape.
  const Case cases[] = {
      {"wider than the screen: the width is the screen's", streams({{1920, 1080}}), {1440, 810}},
      {"taller than the screen: the height is the screen's", streams({{1000, 1200}}), {750, 900}},
      {"fits: the video's size", streams({{640, 360}}), {640, 360}},
      {"smaller than the minimum", streams({{200, 100}}), {250, 140}},
      {"no size reported", streams({{0, 0}}), {250, 140}},
      {"the first stream decides", streams({{320, 240}, {1920, 1080}}), {320, 240}},
  };
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  for (const Case& c : cases) {
    window->setFrame(kStartFrame, false, false);
    loadEntry(c.infos);
    sendLoad(1);
    EXPECT_EQ(frame().size, c.expected) << c.what;
    // The screen limits the size, not the position: 1440 wide around 500 starts at x = -220, and
    // the centre still holds.
    EXPECT_EQ(frame().midX(), kStartFrame.midX()) << c.what;
    EXPECT_EQ(frame().midY(), kStartFrame.midY()) << c.what;
    EXPECT_TRUE(window->lastFrameChangeAnimated()) << c.what;
  }
}

TEST_F(WindowModeTest, OnlyTheWindowFitsVideoAndFullScreenModesChangeTheWindow) {
  struct Case {
    pal::Value mode;
    bool resized;
    bool fullScreen;
  };
  const Case cases[] = {
      {KVPPlayerWindowMode::kWindowModeVideoFitsWindow, false, false},
      {KVPPlayerWindowMode::kWindowModeWindowFitsVideo, true, false},
      {KVPPlayerWindowMode::kWindowModeFullScreen, false, true},
      {7, false, false},
      {-1, false, false},
      {pal::Value(), false, false},  // never set
  };
  for (const Case& c : cases) {
    window->setFrame(kStartFrame, false, false);
    // Clears the flag directly rather than by a toggle, which would post an exit notice and queue
    // a fit. Without this, the full-screen case would leave its flag set for the unknown modes
    // after it.
    window->setStyleMask(window->styleMask() & ~WindowTop::kWindowStyleMaskFullScreen);
    setMode(c.mode);
    loadEntry(streams({{640, 360}}));
    sendLoad(1);
    EXPECT_EQ(!(frame() == kStartFrame), c.resized) << c.mode.intValue();
    EXPECT_EQ(WindowTop::isFullScreen(*window), c.fullScreen) << c.mode.intValue();
  }
}

TEST_F(WindowModeTest, OnlyACompletedLoadWithACurrentEntryLaysTheWindowOut) {
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  sendLoad(1);  // nothing current yet
  EXPECT_EQ(frame(), kStartFrame);

  loadEntry(streams({{640, 360}}));
  sendLoad(0);
  EXPECT_EQ(frame(), kStartFrame) << "the will-notice does not lay out";
  // Same sender and same aspect as a completed load, so the action type alone makes the
  // difference.
  auto other = ZNPPlayerActionMessage::messageWithPlayerScheme("test", ZNPPlayerPlayActionType, 1);
  mode->receiveActionMessage(*other, KeyedActor(ZNPPlayerMediaLoaderComponentKey));
  EXPECT_EQ(frame(), kStartFrame);
  sendLoad(1);
  EXPECT_EQ(frame().size, (pal::Size{640, 360}));
}

TEST_F(WindowModeTest, FullScreenModeEntersOnceAndLoadsInFullScreenChangeNothing) {
  setMode(KVPPlayerWindowMode::kWindowModeFullScreen);
  loadEntry(streams({{640, 360}}));
  sendLoad(1);
  EXPECT_TRUE(WindowTop::isFullScreen(*window));
  EXPECT_EQ(platformToggles, 1);
  // The toggle works both ways, so a second load that toggled without first checking the state
  // would take the window out of full screen.
  loadEntry(streams({{640, 360}}));
  sendLoad(1);
  EXPECT_EQ(platformToggles, 1) << "already in full screen";
  EXPECT_TRUE(WindowTop::isFullScreen(*window));

  // Leaving full screen in this mode does not fit the window either.
  WindowTop::toggleFullScreen(*window, nullptr);
  // Runs what the exit notice queued. The count of 2 is one entry by the load and the exit just
  // made here; a handler that applied the full-screen mode again would make it 3.
  drainMainQueue();
  EXPECT_EQ(platformToggles, 2);
  EXPECT_FALSE(WindowTop::isFullScreen(*window));
}

TEST_F(WindowModeTest, InFullScreenTheFitWaitsUntilTheWindowBeginsToLeave) {
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  WindowTop::toggleFullScreen(*window, nullptr);
  ASSERT_TRUE(WindowTop::isFullScreen(*window));
  loadEntry(streams({{640, 360}}));
  sendLoad(1);
  // Draining before the check shows that the load left no fit waiting in the queue either.
  drainMainQueue();
  EXPECT_EQ(frame(), kStartFrame);

  WindowTop::toggleFullScreen(*window, nullptr);
  EXPECT_EQ(frame(), kStartFrame) << "handled in a later turn of the main queue";
  drainMainQueue();
  EXPECT_EQ(frame().size, (pal::Size{640, 360}));
}

TEST_F(WindowModeTest, AnyWindowLeavingFullScreenFitsThePlayerWindowUnlessTheModeSaysOtherwise) {
  auto other = KVPScreenWindow::make({300, 200});
  // No load notice is sent in this test, so a changed frame can come from the exit notice alone.
  loadEntry(streams({{640, 360}}));
  struct Case {
    pal::Value mode;
    bool fitted;
  };
  for (const Case& c : {Case{KVPPlayerWindowMode::kWindowModeWindowFitsVideo, true},
                        Case{KVPPlayerWindowMode::kWindowModeVideoFitsWindow, false},
                        Case{KVPPlayerWindowMode::kWindowModeFullScreen, false}, Case{5, false}}) {
    // Undoes the fit of the first case; otherwise the later modes would still find 640 x 360 and
    // look fitted.
    window->setFrame(kStartFrame, false, false);
    setMode(c.mode);
    // The notice names the other window, yet the player's window is the one measured: the window
    // mode listens without regard to which window is leaving.
    pal::NotificationCenter::defaultCenter().post(pal::kWindowWillExitFullScreenNotification, other);
    drainMainQueue();
    EXPECT_EQ(frame().size == (pal::Size{640, 360}), c.fitted) << c.mode.intValue();
    EXPECT_EQ(platformToggles, 0) << c.mode.intValue();
  }
}

TEST_F(WindowModeTest, StreamsNeverReadAreAskedForAndAppliedOnTheMainThread) {
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  loadEntry(pal::Value());
  sendLoad(1);
  const auto generator = context->player->lastGenerator;
  ASSERT_NE(generator, nullptr);
  ASSERT_EQ(generator->pending.size(), 1u);

  std::thread decoder([&] {
    generator->pending[0]({{kZNPMediaVideoInfosAttributeKey, streams({{1280, 720}})}}, nullptr);
  });
  // After the join the handler has surely run, so an unchanged frame means the result was passed
  // on to the main queue and not merely late.
  decoder.join();
  EXPECT_EQ(frame(), kStartFrame) << "the frame changes on the main thread";
  drainMainQueue();
  EXPECT_EQ(frame().size, (pal::Size{1280, 720}));
}

TEST_F(WindowModeTest, MediaWithoutVideoStreamsLeavesTheWindowAndSaysSo) {
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  struct Case {
    const char* what;
    pal::Dictionary answer;
  };
  for (const Case& c : {Case{"unreadable media", {}},
                        Case{"audio only", {{kZNPMediaVideoInfosAttributeKey, pal::Array{}}}}}) {
    // A new capture for each case, so the line from the first cannot satisfy the second.
    LogCapture log;
    loadEntry(pal::Value());
    sendLoad(1);
    ASSERT_NE(context->player->lastGenerator, nullptr);
    // Each load here makes a new media item and with it a new generator, so its request is at
    // index 0.
    context->player->lastGenerator->pending.at(0)(c.answer, nullptr);
    drainMainQueue();
    EXPECT_EQ(frame(), kStartFrame) << c.what;
    EXPECT_NE(log.text().find("videoInfo is nil, do not windowAdaptVideo size"), std::string::npos) << c.what;
  }
  // Streams already read as an empty list are not asked for again.
  LogCapture log;
  context->player->lastGenerator = nullptr;
  loadEntry(pal::Array{});
  // No drain follows: with the streams already stored, a notice on the main thread is handled
  // before the call returns.
  sendLoad(1);
  EXPECT_EQ(context->player->lastGenerator, nullptr);
  EXPECT_EQ(frame(), kStartFrame);
  EXPECT_NE(log.text().find("videoInfo is nil"), std::string::npos);
}

// In the fitting test the minimum of 250 x 140 gives a 0 x 0 stream a usable size. With no minimum
// a side would stay zero, and the frame is kept instead. 3000 x 0 is over the screen's width and 0
// x 500 within the screen, so both paths are covered.
TEST_F(WindowModeTest, AStreamWithNoSizeAndNoMinimumLeavesTheWindow) {
  window->setMinSize({0, 0});
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  for (const pal::Size video : {pal::Size{0, 0}, pal::Size{3000, 0}, pal::Size{0, 500}}) {
    loadEntry(streams({video}));
    sendLoad(1);
    EXPECT_EQ(frame(), kStartFrame) << video.width << " x " << video.height;
  }
}

TEST_F(WindowModeTest, AContentViewOutsideAnyWindowIsLoggedAndLeftAlone) {
  setMode(KVPPlayerWindowMode::kWindowModeFullScreen);
  // A new view takes the place of the context's content view, which then belongs to no window.
  // Full-screen mode is used so that a wrongly found window would show up in the toggle count.
  window->setContentView(std::make_shared<pal::View>());
  LogCapture log;
  loadEntry(streams({{640, 360}}));
  sendLoad(1);
  EXPECT_NE(log.text().find("window is nil"), std::string::npos);
  EXPECT_EQ(platformToggles, 0);
}

TEST_F(WindowModeTest, ALoadNoticeFromAnotherThreadIsLaidOutOnTheMainQueue) {
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  loadEntry(streams({{640, 360}}));
  // The entry was made current on the main thread; just the notice crosses threads. Joining first
  // makes the check before the drain meaningful.
  std::thread engine([&] { sendLoad(1); });
  engine.join();
  EXPECT_EQ(frame(), kStartFrame);
  drainMainQueue();
  EXPECT_EQ(frame().size, (pal::Size{640, 360}));
}

TEST_F(WindowModeTest, AReleasedWindowModeNoLongerHearsFullScreenNotices) {
  setMode(KVPPlayerWindowMode::kWindowModeWindowFitsVideo);
  loadEntry(streams({{640, 360}}));
  pal::Weak<KVPPlayerWindowMode> weak = mode;
  // Drops the fixture's reference, the last one if the observer registration holds none. The
  // notice posted afterwards must then neither reach the object nor leave work in the queue.
  mode.reset();
  EXPECT_TRUE(weak.expired()) << "nothing else holds the window mode";
  pal::NotificationCenter::defaultCenter().post(pal::kWindowWillExitFullScreenNotification, window);
  drainMainQueue();
  EXPECT_EQ(frame(), kStartFrame);
}

// Calls the static calculation directly, with the screen passed in, so neither the fixture nor the
// shared screen frame is involved.
TEST(WindowModeFrame, FrameFittingVideoFollowsTheScreenAspect) {
  struct Case {
    pal::Size video;
    pal::Size screen;
    pal::Size expected;
  };
  const pal::Rect frame{0, 0, 1000, 500};
  // The screen's ratio is 1.6. A video of 1441 x 900 is just above it, so the width is the limit
  // and the height becomes about 899.375, which also shows that nothing is rounded. At 900 x 1800
  // the ratio is 0.5, so the height is the limit and the width is halved to 450.
  for (const Case& c : {Case{{1920, 1080}, {1440, 900}, {1440, 810}},
                        Case{{1440, 900}, {1440, 900}, {1440, 900}},  // exactly the screen: no scaling
                        Case{{1441, 900}, {1440, 900}, {1440, 1440 * 900 / 1441.0}},
                        Case{{900, 1800}, {1440, 900}, {450, 900}}}) {
    const auto fitted = KVPPlayerWindowMode::frameFittingVideo(frame, c.video, {250, 140}, c.screen);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_DOUBLE_EQ(fitted->size.width, c.expected.width) << c.video.width;
    EXPECT_DOUBLE_EQ(fitted->size.height, c.expected.height) << c.video.width;
    EXPECT_DOUBLE_EQ(fitted->midX(), 500);
    EXPECT_DOUBLE_EQ(fitted->midY(), 250);
  }
}

}  // namespace
