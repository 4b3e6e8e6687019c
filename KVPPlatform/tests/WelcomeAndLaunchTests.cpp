// The application controller's launch queue and renderer check, and the welcome scene: its window size,
// its animations (the plain or the "@2x" file, the wave after the logo, the open button shown once the logo
// has played) and its file choice through the open panel.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "KVPPlatform/GUIs/Main/KVPPlatformDelegate.h"
#include "KVPPlatform/GUIs/Main/KVPWelcomeViewController.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "pal/ui/Layer.h"
#include "pal/ui/OpenPanel.h"
#include "pal/ui/Window.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// Runs the main loop until a pass finds nothing to do, so work queued by other work is finished
// too. Work waiting for a later time needs the manual clock advanced first.
void drain() {
  while (pal::RunLoop::main().runOnce()) {
  }
}

// A one-layer animation: a square growing over `frames` frames at 10 frames a second.
std::string animationJSON(int width, int height, int frames) {
  // The frame count goes into three places, the end of the composition, the last key of the growth
  // and the end of the layer, so that all of them finish together. At 10 frames a second, 5 frames
  // last 500 ms and 3 frames last 300 ms.
  return R"({"v":"5.5.2","fr":10,"ip":0,"op":)" + std::to_string(frames) + R"(,"w":)" + std::to_string(width) +
         R"(,"h":)" + std::to_string(height) + R"(,"nm":"t","ddd":0,"assets":[],"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"s","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[10,10,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":1,"k":[{"t":0,"s":[50,50,100]},{"t":)" +
         std::to_string(frames) + R"(,"s":[100,100,100]}]}},"ao":0,"shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[0,0.6,1,1]},"o":{"a":0,"k":100}},{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}],"ip":0,"op":)" +
         std::to_string(frames) + R"(,"st":0,"bm":0}]})";
}

// Lays out a small resource bundle in a temporary directory and points PLAYER_BUNDLE_ROOT at it.
// The variable belongs to the whole process, so TearDown removes it before the next test.
class WelcomeSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::writeFile(root_ / "resources/Info.plist",
                           R"(<?xml version="1.0"?><plist version="1.0"><dict></dict></plist>)");
    testsupport::writeFile(root_ / "resources/logoAnimation.json", animationJSON(40, 20, 5));
    // The "@2x" animation is 80 by 40 against 40 by 20 for the plain one, so the size of a loaded
    // logo tells which file was read.
    testsupport::writeFile(root_ / "resources/logoAnimation@2x.json", animationJSON(80, 40, 5));
    testsupport::writeFile(root_ / "resources/animation/circlewaveAnimation/data.json", animationJSON(60, 60, 3));
    setenv("PLAYER_BUNDLE_ROOT", root_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("PLAYER_BUNDLE_ROOT"); }

  // Builds the scene in the order the application would: the view is in a window before
  // viewDidAppear(), which needs the window for its size and its scale. The fixture holds the
  // window because just the controller is returned, and a second call replaces the first window.
  pal::Ref<KVPWelcomeViewController> show(pal::Size windowSize, double scale = 1) {
    window_ = pal::Window::make(windowSize, scale);
    auto welcome = KVPWelcomeViewController::init();
    auto& root = welcome->view();
    window_->contentView()->addSubview(root);
    welcome->viewDidAppear();
    return welcome;
  }

  testsupport::TempDir root_;
  pal::Ref<pal::Window> window_;
};

// Stores one list per call, so a test can tell a single call with several files from several calls
// with one file.
struct RecordingDelegate : KVPWelcomeViewControllerDelegate {
  void welcomeViewControllerDidSelectFiles(KVPWelcomeViewController&, const std::vector<pal::URL>& urls) override {
    chosen.push_back(urls);
  }
  std::vector<std::vector<pal::URL>> chosen;
};

}  // namespace

TEST_F(WelcomeSceneTest, ASmallerWindowGrowsTo980By552AndALargerOneKeepsItsSize) {
  // The clock moves only when a test advances it, so the animations stand still and the size
  // checks do not depend on how fast the machine is.
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  show({600, 400});
  // 600 by 400 is below 980 by 552 in both directions and grows to it, and the same size becomes
  // the window's minimum. 1200 by 700 is above it in both and is left alone.
  EXPECT_EQ(window_->contentSize(), (pal::Size{980, 552}));
  EXPECT_EQ(window_->minSize(), (pal::Size{980, 552}));
  show({1200, 700});
  EXPECT_EQ(window_->contentSize(), (pal::Size{1200, 700}));
}

TEST_F(WelcomeSceneTest, TheLogoPlaysOnceThenTheWaveLoopsAndTheOpenButtonAppears) {
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  auto welcome = show({980, 552});
  ASSERT_TRUE(welcome->logoAnimtionView()->hasAnimation());
  EXPECT_EQ(welcome->logoAnimtionView()->frame().size, (pal::Size{40, 20}));
  // The button is in the scene from the start but invisible, since its layer's opacity is 0. The
  // wave's view, in contrast, does not exist until the logo has finished.
  EXPECT_EQ(welcome->openButton()->layer()->opacity(), 0);
  EXPECT_FALSE(welcome->waveAnimtionView());
  // Centred at the top of the container.
  const pal::Rect container = welcome->offsetContainerView()->bounds();
  EXPECT_EQ(welcome->logoAnimtionView()->frame().midX(), container.midX());
  EXPECT_EQ(welcome->logoAnimtionView()->frame().maxY(), container.maxY());

  clock.advance(300ms);  // 3 of 5 frames
  drain();
  EXPECT_FALSE(welcome->waveAnimtionView());
  EXPECT_EQ(welcome->logoAnimtionView()->currentFrame(), 3u);
  // Together with the 300 ms before, this makes 500 ms, the full length of the 5-frame logo, so
  // its completion runs in the following drain().
  clock.advance(200ms);
  drain();
  ASSERT_TRUE(welcome->waveAnimtionView());
  EXPECT_FALSE(welcome->logoAnimtionView()->superview()) << "the logo gives way to the wave";
  EXPECT_TRUE(welcome->waveAnimtionView()->loopAnimation());
  // One second leaves time for the button to fade in. It is also more than three rounds of the 300
  // ms wave, so a wave that played once would have stopped by the last check.
  clock.advance(1s);
  drain();
  EXPECT_EQ(welcome->openButton()->layer()->opacity(), 1.0);
  EXPECT_TRUE(welcome->waveAnimtionView()->isAnimationPlaying()) << "the wave loops";
}

TEST_F(WelcomeSceneTest, AScreenScaledAbove1ReadsTheDoubleSizeFile) {
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  // Both files are in the bundle, so the window's scale is what decides. This scene is questioned
  // before the second show() replaces the window held by the fixture.
  auto welcome = show({980, 552}, 2);
  ASSERT_TRUE(welcome->animationFilePathNamed("logoAnimation"));
  EXPECT_NE(welcome->animationFilePathNamed("logoAnimation")->find("logoAnimation@2x.json"), std::string::npos);
  auto plain = show({980, 552}, 1);
  EXPECT_EQ(std::filesystem::path(*plain->animationFilePathNamed("logoAnimation")).filename(), "logoAnimation.json");
}

TEST_F(WelcomeSceneTest, WithoutAnimationFilesTheOpenButtonStillAppears) {
  // Swaps the bundle made in SetUp for one that has an Info.plist and no animations. This has to
  // happen before show(), which looks the files up.
  unsetenv("PLAYER_BUNDLE_ROOT");
  testsupport::TempDir empty;
  testsupport::writeFile(empty / "resources/Info.plist",
                         R"(<?xml version="1.0"?><plist version="1.0"><dict></dict></plist>)");
  setenv("PLAYER_BUNDLE_ROOT", empty.path().c_str(), 1);
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  auto welcome = show({980, 552});
  EXPECT_FALSE(welcome->logoAnimtionView()->hasAnimation());
  // With no logo to play, the scene moves on to the wave at once, without the clock advancing. The
  // wave's view is made although it has nothing to show, and the button's appearance does not
  // depend on either file.
  ASSERT_TRUE(welcome->waveAnimtionView());
  EXPECT_FALSE(welcome->waveAnimtionView()->hasAnimation());
  clock.advance(1s);
  drain();
  EXPECT_EQ(welcome->openButton()->layer()->opacity(), 1.0);
}

TEST_F(WelcomeSceneTest, ChosenFilesReachTheDelegateAndACancelledPanelNothing) {
  auto backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  pal::OpenPanel::setBackend(backend);
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  auto welcome = show({980, 552});
  auto delegate = std::make_shared<RecordingDelegate>();
  welcome->setDelegate(delegate);
  testsupport::TempDir media;
  const auto file = testsupport::writeFile(media / "clip.mp4", "x");

  welcome->clickAddButton();
  // The panel does not answer by itself. The click leaves a request waiting, respond() settles it,
  // and drain() lets the result reach the controller before the delegate is checked.
  ASSERT_TRUE(backend->respond(pal::ModalResponse::Cancel));
  drain();
  EXPECT_TRUE(delegate->chosen.empty());

  welcome->clickAddButton();
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(file.string())}));
  drain();
  ASSERT_EQ(delegate->chosen.size(), 1u);
  ASSERT_EQ(delegate->chosen[0].size(), 1u);
  EXPECT_EQ(delegate->chosen[0][0].path(), file.string());
  // The backend was set through a static call and would otherwise stay in place for later tests.
  pal::OpenPanel::setBackend(nullptr);
}

TEST(PlatformDelegateLaunch, FilesBeforeTheWindowAreQueuedAndTheLastOneWins) {
  auto delegate = std::make_shared<KVPPlatformDelegate>();
  EXPECT_TRUE(delegate->applicationOpenFile("/m/first.mp4"));
  EXPECT_TRUE(delegate->applicationOpenFile("/m/second.mp4"));
  ASSERT_TRUE(delegate->startupSchemeUrl());
  EXPECT_EQ(delegate->startupSchemeUrl()->path(), "/m/second.mp4");
  // URLs and files share one queue place: this URL pushes out second.mp4 just as second.mp4 pushed
  // out first.mp4.
  delegate->handleURLEvent(std::string("kivoplayer://open?x=1"));
  ASSERT_TRUE(delegate->startupSchemeUrl());
  EXPECT_EQ(delegate->startupSchemeUrl()->absoluteString(), "kivoplayer://open?x=1");
  delegate->handleURLEvent(std::nullopt);  // a URL event without a URL clears the queue
  EXPECT_FALSE(delegate->startupSchemeUrl());
  EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
}

TEST(PlatformDelegateLaunch, SeveralFilesArrivingTogetherAreQueuedWholeAndAFolderAsItsMedia) {
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("launch-folder-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The files are written out of order and with a text file among them. The queue must hold a.mkv
  // before b.mp4 and no notes.txt, so the folder is both sorted and filtered.
  for (const char* name : {"b.mp4", "a.mkv", "notes.txt"}) {
    std::ofstream(folder / name) << "x";
  }
  auto delegate = std::make_shared<KVPPlatformDelegate>();
  // Three paths become four URLs, because the folder's two media files take its place between
  // first.mp4 and last.mp4 and do not move to the end.
  EXPECT_TRUE(delegate->applicationOpenFiles({"/m/first.mp4", folder.string(), "/m/last.mp4"}));
  std::vector<std::string> queued;
  for (const auto& url : delegate->startupFileUrls()) {
    queued.push_back(url.path());
  }
  EXPECT_EQ(queued, (std::vector<std::string>{"/m/first.mp4", (folder / "a.mkv").string(),
                                              (folder / "b.mp4").string(), "/m/last.mp4"}));
  // For a batch, the single startup URL is its first entry, so code that handles one file still
  // has something to open.
  ASSERT_TRUE(delegate->startupSchemeUrl());
  EXPECT_EQ(delegate->startupSchemeUrl()->path(), "/m/first.mp4");
  // A later arrival replaces the whole batch, as it replaces a single file.
  EXPECT_TRUE(delegate->applicationOpenFile("/m/later.mp4"));
  // A file that arrives alone is kept as the single URL and not as a batch of one, so an empty
  // list here does not mean an empty queue.
  EXPECT_TRUE(delegate->startupFileUrls().empty());
  EXPECT_EQ(delegate->startupSchemeUrl()->path(), "/m/later.mp4");
  std::filesystem::remove_all(folder);
}

TEST(PlatformDelegateLaunch, WithoutVideoTheAlertShowsOnceAndTheApplicationEndsOnceItIsAnswered) {
  InstalledTestDesktop desktop;
  // Has to be set before the launch calls, because the renderer check happens during them.
  desktop->videoShown = false;
  auto delegate = std::make_shared<KVPPlatformDelegate>();
  delegate->applicationWillFinishLaunching();
  delegate->applicationDidFinishLaunching();
  // Both launch steps have run, and one alert is expected from the two together.
  ASSERT_EQ(desktop->alerts.size(), 1u);
  // Refers to the entry inside the desktop's list, so its fields are read here, before the alert
  // is answered.
  const KVPDesktop::Alert& alert = desktop->alerts[0].alert;
  EXPECT_EQ(alert.style, KVPDesktop::AlertStyle::Warning);
  EXPECT_FALSE(alert.message.empty());
  EXPECT_FALSE(alert.information.empty());
  EXPECT_EQ(alert.buttons.size(), 1u);
  EXPECT_TRUE(delegate->launchRefused());
  EXPECT_FALSE(delegate->mainWindowController()) << "no main window is made";
  // The alert does not block: both launch calls have returned with it still open. The application
  // quits from the answer, so the count goes from 0 to 1 at answer() and not earlier.
  EXPECT_EQ(desktop->quits, 0) << "the launch does not wait for the answer";
  ASSERT_TRUE(desktop->answer(KVPDesktop::kFirstButtonResponse));
  EXPECT_EQ(desktop->quits, 1);
}
