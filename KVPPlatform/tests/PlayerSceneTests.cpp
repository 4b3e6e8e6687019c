// The player scene in a headless window over a scripted player: its assembly and frames, the window's
// minimum size, the playlist panel with its menu item, clicks, double clicks, right clicks and scrolls on
// the video, the auto-hide timeline of the controls with the cursor and the window buttons, the
// audio-only and error scenes above the video with the error texts, and the pause on minimising.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <numbers>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElementClasses.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuController.h"
#include "KVPPlatform/GUIs/Player/PlayerTips/KVPPlayerTipsViewController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlayerPlaylistViewController.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/Menu.h"
#include "pal/ui/Window.h"
#include "pal/ui/WindowButton.h"
#include "pal/ui/WindowNotifications.h"

namespace {

using namespace std::chrono_literals;
using controltest::actionMessage;
using controltest::drainMainQueue;
using controltest::entryFor;
using pal::Event;
using pal::EventType;
using platformtest::KeyedActor;

// Exercises the player's main scene from end to end: the fixture wires a scripted player through a
// controller and manager into the real scene, puts the scene's view in a window and makes that
// window key. Tests feed it mouse events through the window, call its handlers directly, or hand
// it player messages with this actor as the sender. Results are read back from the actions the
// player recorded and from the state of views, cursor and window buttons. Time stands still until
// a test moves the manual clock, and results handed to the main queue show only after it is
// drained, so the usual order is act, advance or drain, then check.
const KeyedActor kLoader(ZNPPlayerMediaLoaderComponentKey);

// A generator whose answer the test hands over, from whichever thread it likes.
class HeldGenerator : public ZNPMediaInfoGenerator {
 public:
  using ZNPMediaInfoGenerator::ZNPMediaInfoGenerator;
  // Only stores the handler, so a load stays unanswered until a test calls it. Nothing removes an
  // entry, which lets a test answer an old request after newer ones were made.
  void generateMediaInfoWithCompletionHandler(const MediaInfoHandler& handler) override {
    std::lock_guard lock(mutex);
    pending.push_back(handler);
  }
  std::mutex mutex;
  std::vector<MediaInfoHandler> pending;
};

// A scripted player with an output view that offers a generator for every media item.
class ScenePlayer : public platformtest::ScriptedPlayer {
 public:
  explicit ScenePlayer(pal::Ref<pal::Object> output) : ScriptedPlayer(std::move(output)) {}
  // The returned maker captures the player by raw pointer, so it must not be called after the
  // player is gone. Each generator is also kept in the list, in the order of the requests, which
  // is how tests reach the one that belongs to a given load.
  MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(const pal::Ref<ZNPMediaItem>&) const override {
    return [this](const pal::Ref<ZNPMediaItem>& media) {
      auto generator = std::make_shared<HeldGenerator>(media);
      generators.push_back(generator);
      return generator;
    };
  }
  // Mutable because the maker comes from a const method yet has to record what it creates.
  mutable std::vector<pal::Ref<HeldGenerator>> generators;
};

// With 0 streams the video key is still present and holds an empty array. That is the answer the
// tests use for media without video, as opposed to a failed answer, which carries an error.
pal::Dictionary mediaInfo(int videoStreams) {
  pal::Array streams;
  for (int i = 0; i < videoStreams; ++i) {
    streams.push_back(pal::Value(pal::Dictionary{{kZNPVideoInfoWidthAttributeKey, pal::Value(640)},
                                                 {kZNPVideoInfoHeightAttributeKey, pal::Value(360)}}));
  }
  return {{kZNPMediaVideoInfosAttributeKey, pal::Value(std::move(streams))}};
}

class PlayerScene : public ::testing::Test {
 protected:
  PlayerScene() {
    // The control bar at its default place, whatever an earlier case in this process dragged it to.
    controltest::forgetStoredBarAnchor();
    // The appearance calls are made by hand, and in this order, since the test plays the part of
    // the window's owner. Making the window key matters as well: outside the key window the scene
    // neither shows nor hides its controls, and the auto-hide tests would see nothing happen.
    KVPPlayerControlElementClasses::registerElementClasses();
    manager =
        ZNPPlayerManager::managerWithPlayerController(ZNPPlayerController::controllerWithPlayer(player));
    scene = KVPPlayerMainViewController::initWithPlayerManager(manager);
    window->setContentView(scene->view());
    scene->viewWillAppear();
    scene->viewDidAppear();
    window->makeKeyWindow();
    drainMainQueue();
  }
  ~PlayerScene() override {
    // The presenter and the cursor flag are static and outlive the fixture. A presenter left in
    // place would hold references to locals of a finished test, and a hidden cursor would leak
    // into the next case.
    pal::Menu::setContextMenuPresenter(nullptr);
    pal::Cursor::setHiddenUntilMouseMoves(false);
  }

  void advance(pal::Clock::Duration duration) {
    // The clock moves first and the queue is drained after it, so work that a due timer puts on
    // the main queue has run by the time this returns.
    clock.advance(duration);
    drainMainQueue();
  }
  // Steps of a tenth of a second, so that a fade unit completing starts the next one in time.
  void advanceInSteps(double seconds) {
    // The cast cuts off the fraction, so half a step is added to round to the nearest tenth: 6.9
    // seconds becomes 69.5 and then 69 steps, even if the product comes out slightly below 69.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      advance(100ms);
    }
  }
  void send(EventType type, pal::Point at, int clickCount = 1) {
    // Each event gets a later timestamp than the one before, 1.01 for the first. The timestamps
    // are separate from the manual clock, which does not move here.
    eventTime += 0.01;
    window->sendEvent(Event::mouseEvent(type, at, 0, eventTime, clickCount));
  }
  void click(pal::Point at) {
    send(EventType::LeftMouseDown, at);
    send(EventType::LeftMouseUp, at);
    // Waits 0.05 s longer than the double-click interval, because a single click is acted on only
    // once no second click can follow. Without the wait a check right after the click would find
    // no action yet.
    advance(std::chrono::duration_cast<pal::Clock::Duration>(
        std::chrono::duration<double>(Event::doubleClickInterval() + 0.05)));
  }
  // For calls made straight to the scene's handlers, which bypass the window's dispatch. The event
  // type is the same whichever handler is called, and the timestamp is that of the last event
  // sent.
  Event eventAt(pal::Point at) const { return Event::mouseEvent(EventType::LeftMouseUp, at, 0, eventTime); }

  pal::View& title() const { return *scene->headerViewController()->view(); }
  pal::View& bar() const { return *scene->controlFieldViewController()->view(); }
  pal::View& panel() const { return *scene->listViewController()->view(); }
  bool controlsShown() const {
    // Strict on purpose: a bar that is still fading, in or out, counts as not shown, and so does a
    // control bar hidden under the playlist panel.
    return !title().isHidden() && !bar().isHidden() && alphaOf(title()) == 1 && alphaOf(bar()) == 1;
  }
  // A view without a layer cannot have been faded, so it counts as fully opaque.
  static double alphaOf(const pal::View& view) { return view.layer() ? view.layer()->opacity() : 1.0; }
  bool buttonsHidden() const {
    return window->isStandardButtonHidden(pal::WindowButtonKind::Close) &&
           window->isStandardButtonHidden(pal::WindowButtonKind::Miniaturize) &&
           window->isStandardButtonHidden(pal::WindowButtonKind::Zoom);
  }
  // Not the negation of the check above: if only some of the three buttons are hidden, both return
  // false, so a half-done change fails whichever one a test expects.
  bool buttonsShown() const {
    return !window->isStandardButtonHidden(pal::WindowButtonKind::Close) &&
           !window->isStandardButtonHidden(pal::WindowButtonKind::Miniaturize) &&
           !window->isStandardButtonHidden(pal::WindowButtonKind::Zoom);
  }
  std::vector<std::string> actionTypes() const {
    std::vector<std::string> types;
    for (const auto& action : player->actions()) {
      types.push_back(action.type);
    }
    return types;
  }
  // Makes an entry current and announces its completed load.
  void completeLoad() {
    // The entry is made current before the message goes out, because the scene judges some
    // messages by whether there is a current entry, as the stopping test shows.
    manager->playerController()->loadPlayerItem(entryFor("/media/song.mp3"));
    scene->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 1), kLoader);
    // After this drain the scene has asked for the media information, so the newest generator
    // holds one pending handler for the test to answer.
    drainMainQueue();
  }
  // Answers the most recent load only; tests that need an older one keep its generator themselves.
  // A failed assertion here leaves just this helper, and the calling test goes on.
  void answerLast(const pal::Dictionary& info, const pal::Ref<pal::Error>& error = nullptr) {
    ASSERT_FALSE(player->generators.empty());
    auto& generator = *player->generators.back();
    ASSERT_EQ(generator.pending.size(), 1u);
    // The handler runs on the test's thread, but its effect on the scene is visible only after the
    // drain that follows.
    generator.pending.front()(info, error);
    drainMainQueue();
  }
  // Without a component key the message is an error of the player itself, which the scene shows.
  // With a key it belongs to a component, and the scene leaves it alone.
  static pal::Ref<ZNPPlayerErrorMessage> errorMessage(
      pal::Ref<pal::Error> error,
      std::optional<std::string> componentKey = std::nullopt) {
    auto message = ZNPPlayerErrorMessage::messageWithError(std::move(error));
    message->setComponentKey(std::move(componentKey));
    return message;
  }

  // The order of these members matters. The clock and its scope are built before the player, scene
  // and window, so whatever those schedule runs on manual time, and they are destroyed last, after
  // everything that may still use the clock.
  pal::ManualClock clock;
  pal::Clock::Scope clockScope{clock};
  // Starts at a size unlike the window's, so the frame checks prove that the scene resized it.
  pal::Ref<ZNPPlayerView> output = std::make_shared<ZNPPlayerView>(pal::Rect{0, 0, 320, 240});
  pal::Ref<ScenePlayer> player = std::make_shared<ScenePlayer>(output);
  pal::Ref<ZNPPlayerManager> manager;
  pal::Ref<KVPPlayerMainViewController> scene;
  // The default size is 980 by 552, the numbers from which the frames and centres in the tests are
  // worked out.
  pal::Ref<pal::Window> window = pal::Window::make(KVPPlayerMainViewController::kDefaultSize);
  double eventTime = 1;
  // A point over the video, away from both bars.
  const pal::Point video{490, 300};
};

// ---- Assembly ----

TEST_F(PlayerScene, AssemblesTheOutputViewAndBothBarsInOrderWithTheirFrames) {
  const auto& root = scene->view();
  EXPECT_EQ(root->className(), "KVPPlayerMainView");
  const auto& subviews = root->subviews();
  ASSERT_EQ(subviews.size(), 3u) << "tips and the panel are added only when they show";
  EXPECT_EQ(subviews[0], output);
  EXPECT_EQ(subviews[1], scene->headerViewController()->view());
  EXPECT_EQ(subviews[2], scene->controlFieldViewController()->view());

  EXPECT_EQ(output->frame(), (pal::Rect{0, 0, 980, 552}));
  EXPECT_EQ(output->autoresizingMask(), unsigned{pal::ViewWidthSizable | pal::ViewHeightSizable});
  const double titleHeight = KVPPlayerHeaderViewController::kHeight;
  // The y axis points up, so the top bar's origin is the scene's height less its own. The flexible
  // margin below it keeps it at the top: at a height of 400 its origin moves to 400 less the bar's
  // height.
  EXPECT_EQ(title().frame(), (pal::Rect{0, 552 - titleHeight, 980, titleHeight}));
  EXPECT_EQ(title().autoresizingMask(), unsigned{pal::ViewWidthSizable | pal::ViewMinYMargin});

  // The output and the title bar follow the window.
  window->setContentSize({700, 400});
  EXPECT_EQ(output->frame(), (pal::Rect{0, 0, 700, 400}));
  EXPECT_EQ(title().frame(), (pal::Rect{0, 400 - titleHeight, 700, titleHeight}));

  // The playlist controller is a child of the scene from the start, although its view joins the
  // view tree only when the panel is presented.
  EXPECT_EQ(scene->listViewController()->parentViewController(), scene.get());
  EXPECT_EQ(panel().superview(), nullptr);
  EXPECT_EQ(MZRDataReportResponder::dataReportActionName(scene->listViewController()->view()), "播放列表");
  EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(root), "播放界面");
  EXPECT_TRUE(scene->screenShotController());
  EXPECT_TRUE(scene->tipViewController());
  EXPECT_TRUE(scene->windowMode());

  auto mainView = scene->mainView();
  EXPECT_EQ(mainView->delegate(), static_cast<MZRTrackViewDelegate*>(scene.get()));
  EXPECT_EQ(mainView->trackEventTypeOption(), 7);
  EXPECT_EQ(mainView->trackingOption(), 131u);
  EXPECT_EQ(mainView->menuController(), scene->menuController());
  // Every piece reaches the player through the scene.
  EXPECT_EQ(scene->menuController()->playerContext().get(), static_cast<KVPPlayerContext*>(scene.get()));
  // The scene is converted to the context type first, since a base class part can lie at another
  // address than the whole object and both sides must be the same kind of pointer.
  EXPECT_EQ(scene->controlFieldViewController()->playerContext().get(),
            static_cast<KVPPlayerContext*>(scene.get()));
  EXPECT_EQ(scene->playerContentView(), root);
  EXPECT_EQ(scene->playerManager(), manager);
}

TEST_F(PlayerScene, TheWindowKeepsTheMinimumSizeOnceTheSceneHasAppeared) {
  EXPECT_EQ(window->minSize(), KVPPlayerMainViewController::kWindowMinSize);
}

TEST_F(PlayerScene, ARightClickAnywhereOpensTheMenuControllersMenu) {
  pal::Ref<pal::Menu> shown;
  // Takes the place of showing a real menu and hands the menu over instead. The lambda refers to a
  // local variable, which is why the fixture's destructor removes it.
  pal::Menu::setContextMenuPresenter(
      [&](const pal::Ref<pal::Menu>& menu, const Event&, pal::View*) { shown = menu; });
  send(EventType::RightMouseDown, video);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown, scene->menuController()->menu());
  EXPECT_EQ(scene->mainView()->menu(), shown) << "kept from the first opening on";
}

// ---- Playlist panel ----

TEST_F(PlayerScene, ThePlaylistItemNeedsAScene550By322) {
  struct Case {
    pal::Size size;
    bool enabled;
  } cases[] = {
      {{549, 400}, false},
      {{600, 321}, false},
      {{550, 322}, true},
      {{980, 552}, true},
  };
  auto item = pal::MenuItem::make("");
  for (const Case& c : cases) {
    window->setContentSize(c.size);
    EXPECT_EQ(scene->validateMenuItem(*item), c.enabled) << c.size.width << " x " << c.size.height;
    // The title is set whether or not the item is enabled.
    EXPECT_EQ(item->title(), localized("Show Playlist"));
  }
}

TEST_F(PlayerScene, TogglingThePlaylistSlidesThePanelInAndOutOverTheControlBar) {
  auto item = pal::MenuItem::make("");
  scene->togglePlaylist(nullptr);
  ASSERT_EQ(scene->presentedViewControllers().size(), 1u);
  EXPECT_EQ(panel().superview(), scene->view().get());
  EXPECT_EQ(scene->view()->subviews().back().get(), &panel()) << "on top of everything";
  EXPECT_TRUE(bar().isHidden());
  // The title is brought up to date only while the item is being validated, so the test validates
  // again after every change before reading it.
  scene->validateMenuItem(*item);
  EXPECT_EQ(item->title(), localized("Hide Playlist"));
  // Long enough for the slide to end; before that the panel's frame and opacity are still on their
  // way.
  advance(1s);
  EXPECT_EQ(panel().frame(), scene->view()->bounds());
  EXPECT_DOUBLE_EQ(alphaOf(panel()), 1.0);

  // The context's toggle (the control bar's button) takes it away again.
  static_cast<KVPPlayerContext&>(*scene).togglePlaylist();
  // Dismissal takes effect at once in the list of presented controllers, while the view stays
  // attached for the slide. Code that asks whether the panel is showing gets different answers
  // from the two until the slide has ended.
  EXPECT_TRUE(scene->presentedViewControllers().empty());
  EXPECT_FALSE(bar().isHidden());
  EXPECT_EQ(panel().superview(), scene->view().get()) << "attached until the slide has ended";
  scene->validateMenuItem(*item);
  EXPECT_EQ(item->title(), localized("Show Playlist"));
  advance(1s);
  EXPECT_EQ(panel().superview(), nullptr);
  // Parked one full scene height below the bottom edge, at 0 - 552.
  EXPECT_EQ(panel().frame(), (pal::Rect{0, -552, 980, 552}));
}

TEST_F(PlayerScene, ThePanelsDismissAreaAsksTheSceneToDismissIt) {
  scene->togglePlaylist(nullptr);
  scene->listViewController()->clickDismissButton();
  EXPECT_TRUE(scene->presentedViewControllers().empty());
}

TEST_F(PlayerScene, PresentingAnyOtherControllerChangesNothingOnScreen) {
  auto other = std::make_shared<pal::ViewController>();
  // A copy, so the later comparison is with the list as it was and not with the list as it has
  // become.
  const auto before = scene->view()->subviews();
  scene->presentViewController(other);
  EXPECT_EQ(scene->view()->subviews(), before);
  // The scene must not even ask a foreign controller for its view, since asking would load it.
  EXPECT_FALSE(other->isViewLoaded());
  scene->dismissViewController(other);
  EXPECT_EQ(scene->view()->subviews(), before);
}

TEST_F(PlayerScene, LeavingTheSceneDismissesThePanelAndBringsTheWindowButtonsBack) {
  // Hides the window buttons immediately, with no idle time needed, which gives the test something
  // for leaving the scene to undo.
  scene->loseFocusOnOperation();
  ASSERT_TRUE(buttonsHidden());
  scene->togglePlaylist(nullptr);
  scene->viewWillDisappear();
  EXPECT_TRUE(scene->presentedViewControllers().empty());
  EXPECT_TRUE(buttonsShown());
}

// ---- Mouse on the video ----

TEST_F(PlayerScene, AClickOnTheVideoPausesWhilePlayingAndPlaysOtherwise) {
  player->setProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing));
  click(video);
  // The test sets the status itself before each click, as the choice between pause and play is
  // made from the player's status property at the moment of the click.
  player->setProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Paused));
  click(video);
  EXPECT_EQ(actionTypes(), (std::vector<std::string>{ZNPPlayerPauseActionType, ZNPPlayerPlayActionType}));
  EXPECT_EQ(player->actions()[0].source, scene);
}

TEST_F(PlayerScene, TheFirstClickAfterTheMenuClosedIsIgnoredAndOnlyAValidClickConsumesThat) {
  player->setProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing));
  // The context menu tells the scene it has closed.
  scene->menuController()->menuDidClose(*scene->menuController()->menu());
  // A click on the visible title bar is not in the active area and leaves the flag set.
  scene->mouseTap(eventAt({490, 540}), *scene->mainView());
  // The two ignored clicks are ignored for different reasons: this one fell outside the active
  // area, and the next one uses up the flag that the closing menu set. Only the click after that
  // reaches the player.
  EXPECT_TRUE(player->actions().empty());
  click(video);
  EXPECT_TRUE(player->actions().empty()) << "the click that closed the menu";
  click(video);
  EXPECT_EQ(actionTypes(), (std::vector<std::string>{ZNPPlayerPauseActionType}));
}

TEST_F(PlayerScene, AClickOnAVisibleBarDoesNothingAndOnceTheBarIsHiddenItToggles) {
  const pal::Rect barFrame = bar().frame();
  // Two points inside the bar's lower left corner, found from its real frame so that the test
  // holds wherever the bar is placed.
  const pal::Point onBar{barFrame.origin.x + 2, barFrame.origin.y + 2};
  const pal::Point onTitle{490, 545};
  for (const pal::Point point : {onBar, onTitle}) {
    scene->mouseTap(eventAt(point), *scene->mainView());
    scene->mouseDoubleClick(eventAt(point), *scene->mainView());
  }
  EXPECT_TRUE(player->actions().empty());
  EXPECT_FALSE(WindowTop::isFullScreen(*window));

  // The active area leaves out only bars that are visible, so once they are hidden the same two
  // points belong to the video and each tap gives one action.
  title().setHidden(true);
  bar().setHidden(true);
  scene->mouseTap(eventAt(onBar), *scene->mainView());
  scene->mouseTap(eventAt(onTitle), *scene->mainView());
  EXPECT_EQ(player->actions().size(), 2u);
}

TEST_F(PlayerScene, TheAttachedPanelIsNotPartOfTheActiveArea) {
  scene->togglePlaylist(nullptr);
  // After the slide the panel covers the whole scene, so the point over the video now lies on the
  // panel.
  advance(1s);
  scene->mouseTap(eventAt(video), *scene->mainView());
  EXPECT_TRUE(player->actions().empty());
}

TEST_F(PlayerScene, ADoubleClickTogglesFullScreenAndNoSingleClickIsSeen) {
  // The clock does not move between these events, so the first click is still waiting when the
  // second arrives and is dropped in its favour. The advance afterwards would bring out a single
  // click that had survived.
  send(EventType::LeftMouseDown, video, 1);
  send(EventType::LeftMouseUp, video, 1);
  send(EventType::LeftMouseDown, video, 2);
  send(EventType::LeftMouseUp, video, 2);
  advance(1s);
  EXPECT_TRUE(WindowTop::isFullScreen(*window));
  EXPECT_TRUE(player->actions().empty());

  scene->mouseDoubleClick(eventAt(video), *scene->mainView());
  EXPECT_FALSE(WindowTop::isFullScreen(*window));
}

TEST_F(PlayerScene, AnExtraButtonReleasedOverTheVideoTogglesFullScreen) {
  send(EventType::OtherMouseDown, video);
  send(EventType::OtherMouseUp, video);
  EXPECT_TRUE(WindowTop::isFullScreen(*window));
  // The release alone decides, at the point where it happens, so no press is needed before it.
  // Over the visible title bar it changes nothing, and the same release over the video toggles
  // again.
  send(EventType::OtherMouseUp, {490, 545});
  EXPECT_TRUE(WindowTop::isFullScreen(*window)) << "not over the title bar";
  send(EventType::OtherMouseUp, video);
  EXPECT_FALSE(WindowTop::isFullScreen(*window));
}

TEST_F(PlayerScene, ScrollsSeekSidewaysAndChangeTheVolumeUpAndDown) {
  player->setProperty(ZNPPlayerCurrentTimePropertyKey, 60000);
  player->setProperty(ZNPPlayerVolumePropertyKey, 50.0);
  player->setProperty(ZNPPlayerVolumeRangePropertyKey,
                      ZNPPlayerVolumeRange::valueWithVolumeRange({0, 100, 200}));
  auto& view = *scene->mainView();
  // Natural scrolling: a horizontal delta of 12.4 seeks 1240 ms further.
  scene->mouseScrolled(Event::scrollWheelEvent(video, 0, 1, 12.4, 0, true), 2, true);
  const auto seeks = player->actions(ZNPPlayerSeekActionType);
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_EQ(seeks[0].payload.intValue(), 61240);
  EXPECT_EQ(seeks[0].source, scene);

  struct Case {
    double deltaY;
    bool natural;
    double volume;
  } cases[] = {{25, true, 48}, {25, false, 52}, {9, false, 50}};
  for (const Case& c : cases) {
    player->clearActions();
    scene->mouseScrolled(Event::scrollWheelEvent(video, 0, 1, 0, c.deltaY, true), 1, c.natural);
    const auto volumes = player->actions(ZNPPlayerVolumeActionType);
    ASSERT_EQ(volumes.size(), 1u) << "a step of 0 still sets the volume";
    EXPECT_DOUBLE_EQ(volumes[0].payload.doubleValue(), c.volume);
  }
  // The scene view's own report is the platform's: never inverted.
  player->clearActions();
  scene->mouseScrolled(Event::scrollWheelEvent(video, 0, 1, 0, 25, true), 1, view);
  EXPECT_DOUBLE_EQ(player->actions(ZNPPlayerVolumeActionType).at(0).payload.doubleValue(), 52);
  player->clearActions();
  // With a direction of 3 nothing is sent, although both deltas are large enough to act on.
  scene->mouseScrolled(Event::scrollWheelEvent(video, 0, 1, 5, 25, true), 3, false);
  EXPECT_TRUE(player->actions().empty());
}

// A mouse wheel's notch (a line, not precise) steps the volume as Up and Down do, and a sideways notch
// seeks a second: four notches down from 100 end at 80, not at 96.
TEST_F(PlayerScene, EachNotchOfAMouseWheelStepsTheVolumeAsTheVolumeKeysDo) {
  player->setProperty(ZNPPlayerCurrentTimePropertyKey, 60000);
  player->setProperty(ZNPPlayerVolumeRangePropertyKey,
                      ZNPPlayerVolumeRange::valueWithVolumeRange({0, 100, 200}));
  double volume = 100;
  for (int notch = 0; notch < 4; ++notch) {
    // The volume asked for is fed back as the current one, so the steps add up: 100, 95, 90, 85,
    // 80.
    player->setProperty(ZNPPlayerVolumePropertyKey, volume);
    player->clearActions();
    scene->mouseScrolled(Event::scrollWheelEvent(video, 0, 1, 0, -1, false), 1, false);
    const auto volumes = player->actions(ZNPPlayerVolumeActionType);
    ASSERT_EQ(volumes.size(), 1u);
    volume = volumes[0].payload.doubleValue();
  }
  EXPECT_DOUBLE_EQ(volume, 80);
  player->setProperty(ZNPPlayerVolumePropertyKey, volume);
  player->clearActions();
  scene->mouseScrolled(Event::scrollWheelEvent(video, 0, 1, 0, 1, false), 1, true);
  EXPECT_DOUBLE_EQ(player->actions(ZNPPlayerVolumeActionType).at(0).payload.doubleValue(), 75)
      << "natural scrolling turns the step round";
  scene->mouseScrolled(Event::scrollWheelEvent(video, 0, 1, -1, 0, false), 2, false);
  const auto seeks = player->actions(ZNPPlayerSeekActionType);
  ASSERT_EQ(seeks.size(), 1u);
  // One notch is worth 1000 ms, so 60000 becomes 61000. A delta of -1 without natural scrolling
  // seeks forward, just as a positive delta does with it.
  EXPECT_EQ(seeks[0].payload.intValue(), 61000);
}

// ---- Auto-hide ----

TEST_F(PlayerScene, AnIdleMouseHidesTheTitleBarAtSixAndTheControlBarAtSevenSeconds) {
  // This move starts the five-second count, and every time given below is measured from it.
  send(EventType::MouseMoved, video);
  EXPECT_TRUE(controlsShown());
  EXPECT_TRUE(buttonsShown());
  EXPECT_TRUE(scene->hasPendingMouserTimer());

  advanceInSteps(4.9);
  EXPECT_TRUE(controlsShown());
  EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());

  advanceInSteps(0.1);  // 5 s
  // The cursor and the window buttons go in one moment, while the bars follow one after the other,
  // each taking a second: the title bar from 5 to 6 s, the control bar from 6 to 7 s.
  EXPECT_TRUE(pal::Cursor::isHiddenUntilMouseMoves());
  EXPECT_TRUE(buttonsHidden()) << "outside full screen the buttons go with the controls";
  EXPECT_FALSE(scene->hasPendingMouserTimer());
  advanceInSteps(0.5);
  EXPECT_FALSE(title().isHidden());
  EXPECT_LT(alphaOf(title()), 1.0) << "the title bar fades first";
  EXPECT_DOUBLE_EQ(alphaOf(bar()), 1.0);

  advanceInSteps(0.5);  // 6 s
  EXPECT_TRUE(title().isHidden());
  EXPECT_FALSE(bar().isHidden());
  advanceInSteps(0.5);
  EXPECT_LT(alphaOf(bar()), 1.0);
  advanceInSteps(0.5);  // 7 s
  EXPECT_TRUE(bar().isHidden());

  // Moving brings everything back, the pointer too.
  send(EventType::MouseMoved, {video.x + 5, video.y});
  EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());
  EXPECT_FALSE(title().isHidden());
  EXPECT_FALSE(bar().isHidden());
  // The bars stop being hidden at once but fade back in, so full opacity can be expected only
  // after this short wait.
  advance(300ms);
  EXPECT_TRUE(controlsShown());
  EXPECT_TRUE(buttonsShown());
}

// A move while the controls fade brings them back for good: the fade under way neither hides a bar when
// its step ends nor goes on to the control bar. Moves during the title bar's step and during the control
// bar's step.
TEST_F(PlayerScene, AMoveDuringTheFadeBringsTheControlsBackToStay) {
  // The offsets count from the start of the fade at 5 s: 0.5 falls in the title bar's step, 1.5
  // and 1.9 in the control bar's step, the last just a tenth of a second before it ends.
  for (const double into : {0.5, 1.5, 1.9}) {
    SCOPED_TRACE(into);
    send(EventType::MouseMoved, video);
    advanceInSteps(5 + into);
    ASSERT_TRUE(pal::Cursor::isHiddenUntilMouseMoves());
    send(EventType::MouseMoved, {video.x + 5, video.y});
    EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());
    // Three seconds outlast what was left of the old fade, yet stay below the five of the new
    // count, so anything hidden here could only be the old fade's doing.
    advanceInSteps(3);  // past the end of the fade that was under way
    EXPECT_TRUE(controlsShown()) << "title hidden " << title().isHidden() << " alpha " << alphaOf(title())
                                 << ", bar hidden " << bar().isHidden() << " alpha " << alphaOf(bar());
    EXPECT_TRUE(scene->hasPendingMouserTimer());
    EXPECT_TRUE(buttonsShown());
    // And the next rest fades them as usual.
    advanceInSteps(4);
    EXPECT_TRUE(title().isHidden());
    EXPECT_TRUE(bar().isHidden());
  }
}

TEST_F(PlayerScene, MovingBeforeFiveSecondsRestartsTheCount) {
  send(EventType::MouseMoved, video);
  advanceInSteps(4);
  send(EventType::MouseMoved, {video.x + 5, video.y});
  advanceInSteps(4.5);  // 8.5 s after the first move
  EXPECT_TRUE(controlsShown());
  EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());
  // Makes 5.1 s since the second move, just past the restarted count.
  advanceInSteps(0.6);
  EXPECT_TRUE(pal::Cursor::isHiddenUntilMouseMoves());
}

TEST_F(PlayerScene, RestingOverABarKeepsTheControlsUp) {
  send(EventType::MouseMoved, video);
  const pal::Rect barFrame = bar().frame();
  // Over a bar the timer is cancelled and not restarted, so no length of rest hides the controls:
  // the ten seconds below are well beyond the usual seven.
  scene->mouseMoved(eventAt({barFrame.origin.x + 2, barFrame.origin.y + 2}), *scene->mainView());
  EXPECT_FALSE(scene->hasPendingMouserTimer());
  advanceInSteps(10);
  EXPECT_TRUE(controlsShown());
}

TEST_F(PlayerScene, LeavingTheWindowHidesUnlessTheMouseComesBackWithinATenthOfASecond) {
  send(EventType::MouseMoved, video);
  send(EventType::MouseExited, video);
  advance(50ms);
  send(EventType::MouseMoved, video);
  // Two seconds are too short for the idle count, so only the hide that the exit had scheduled
  // could fire here, and the returning move has cancelled it.
  advanceInSteps(2);
  EXPECT_TRUE(controlsShown());
  EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());

  send(EventType::MouseExited, video);
  // Brackets the delay to the millisecond: nothing at 99 ms, hidden at 100 ms. From there the bars
  // fade in the same two steps as after an idle rest.
  advance(99ms);
  EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());
  advance(1ms);
  EXPECT_TRUE(pal::Cursor::isHiddenUntilMouseMoves());
  EXPECT_FALSE(scene->hasPendingMouserTimer());
  advanceInSteps(2);
  EXPECT_TRUE(title().isHidden());
  EXPECT_TRUE(bar().isHidden());
}

TEST_F(PlayerScene, OutsideTheKeyWindowNothingShowsOrHides) {
  window->resignKeyWindow();
  send(EventType::MouseMoved, video);
  EXPECT_FALSE(scene->hasPendingMouserTimer());
  // Both calls hide the controls when the window is key, as other tests show; here they must do
  // nothing, and eight seconds would be enough for a whole hide to run its course.
  scene->focusActiveChanged(false);
  scene->loseFocusOnOperation();
  advanceInSteps(8);
  EXPECT_TRUE(controlsShown());
  EXPECT_FALSE(pal::Cursor::isHiddenUntilMouseMoves());
  EXPECT_TRUE(buttonsShown());

  // Hidden while key, then the window loses the focus: entering and moving bring nothing back.
  window->makeKeyWindow();
  scene->focusActiveChanged(false);
  // Enough for both one-second fade steps, since losing the focus starts the fade without waiting
  // five seconds.
  advanceInSteps(2.5);
  ASSERT_TRUE(bar().isHidden());
  window->resignKeyWindow();
  scene->mouseEntered(eventAt(video), *scene->mainView());
  send(EventType::MouseMoved, video);
  EXPECT_TRUE(bar().isHidden());
  EXPECT_TRUE(title().isHidden());
}

TEST_F(PlayerScene, InFullScreenTheWindowButtonsStayWhenTheControlsHide) {
  WindowTop::toggleFullScreen(*window, nullptr);
  ASSERT_TRUE(WindowTop::isFullScreen(*window));
  // The same call that hides the buttons in a normal window. In full screen the cursor still goes,
  // but the buttons must stay.
  scene->focusActiveChanged(false);
  EXPECT_TRUE(buttonsShown());
  EXPECT_TRUE(pal::Cursor::isHiddenUntilMouseMoves());
}

TEST_F(PlayerScene, WhileThePanelIsPresentedMovesDropTheTimerAndLeaveTheControlBarHidden) {
  send(EventType::MouseMoved, video);
  scene->togglePlaylist(nullptr);
  advance(1s);
  // The move before the panel opened had started a count. This one cancels it and starts no other,
  // unlike a move with no panel showing.
  send(EventType::MouseMoved, {video.x + 5, video.y});
  EXPECT_FALSE(scene->hasPendingMouserTimer());
  EXPECT_TRUE(bar().isHidden());
  scene->focusActiveChanged(true);
  EXPECT_TRUE(bar().isHidden()) << "shown controls leave the bar under the panel hidden";
  EXPECT_FALSE(title().isHidden());
}

// ---- Scene content ----

TEST_F(PlayerScene, MediaWithoutVideoShowsTheTurningPictureUntilAVideoIsLoaded) {
  completeLoad();
  answerLast(mediaInfo(0));
  const auto& audio = scene->audioFileViewController();
  ASSERT_EQ(scene->mainContentView(), audio->view());
  EXPECT_EQ(scene->view()->subviews()[1], audio->view()) << "directly above the output view";
  EXPECT_EQ(audio->view()->frame(), scene->view()->bounds());
  EXPECT_EQ(audio->view()->autoresizingMask(), unsigned{pal::ViewWidthSizable | pal::ViewHeightSizable});
  // The disc's centre must be the middle of the scene: 980 / 2 = 490 and 552 / 2 = 276.
  const pal::Rect disc = audio->animatorView()->frame();
  EXPECT_DOUBLE_EQ(disc.origin.x + disc.size.width / 2, 490);
  EXPECT_DOUBLE_EQ(disc.origin.y + disc.size.height / 2, 276);

  // Half a turn every five seconds; a second start neither restarts nor doubles it.
  ASSERT_TRUE(audio->isLoading());
  advance(2500ms);
  // Five seconds in all should give half a turn, pi. A restart at the halfway point would end at
  // pi / 2, and a second animation on top of the first at 1.5 pi, both far outside the tolerance.
  audio->beginLoading();
  advance(2500ms);
  EXPECT_NEAR(audio->animatorView()->rotation(), std::numbers::pi, 0.05);

  // The picture goes when the load completes, before anything is known about the new media, so it
  // never stands above the next entry while its answer is awaited.
  completeLoad();
  EXPECT_EQ(scene->mainContentView(), nullptr) << "taken away as the next load completes";
  EXPECT_EQ(audio->view()->superview(), nullptr);
  EXPECT_FALSE(audio->isLoading());
  answerLast(mediaInfo(1));
  EXPECT_EQ(scene->mainContentView(), nullptr);
}

TEST_F(PlayerScene, AFailedOrOutdatedMediaInformationAnswerShowsNothing) {
  completeLoad();
  // The information says there is no video, which alone would bring up the picture. The error that
  // comes with it must win.
  answerLast(mediaInfo(0), pal::Error::make("test", 1));
  EXPECT_EQ(scene->mainContentView(), nullptr);

  // The answer for an earlier load arrives after the next one.
  completeLoad();
  // Keeps its own reference to the generator, because after the next load the list's last element
  // is a different one.
  auto earlier = player->generators.back();
  completeLoad();
  earlier->pending.front()(mediaInfo(0), nullptr);
  drainMainQueue();
  EXPECT_EQ(scene->mainContentView(), nullptr);
  answerLast(mediaInfo(0));
  EXPECT_EQ(scene->mainContentView(), scene->audioFileViewController()->view());
}

TEST_F(PlayerScene, AnAnswerFromTheDecoderQueueIsShownOnTheMainThread) {
  completeLoad();
  auto generator = player->generators.back();
  // Joining first means the handler has fully run on the other thread, so the check that follows
  // proves that it left the views alone and only queued the work.
  std::thread([&] { generator->pending.front()(mediaInfo(0), nullptr); }).join();
  EXPECT_EQ(scene->mainContentView(), nullptr);
  drainMainQueue();
  EXPECT_EQ(scene->mainContentView(), scene->audioFileViewController()->view());
}

TEST_F(PlayerScene, APlayerErrorReplacesTheAudioSceneUntilTheNextCompletedLoad) {
  completeLoad();
  answerLast(mediaInfo(0));
  // The code 19014 picks the text for an invalid file, which is checked below; the numbers around
  // it do not show in that text.
  auto error = MZRError::errorWithDomain(MZRPlayerErrorDomain, 2, 19014, 1);
  // Errors of a component are not the scene's.
  scene->receiveErrorMessage(*errorMessage(error, std::string(ZNPPlayerSubtitleComponentKey)), kLoader);
  EXPECT_EQ(scene->mainContentView(), scene->audioFileViewController()->view());

  // From the engine's thread.
  std::thread([&] { scene->receiveErrorMessage(*errorMessage(error), kLoader); }).join();
  drainMainQueue();
  const auto& errorScene = scene->errorViewController();
  ASSERT_EQ(scene->mainContentView(), errorScene->view());
  EXPECT_EQ(scene->view()->subviews()[1], errorScene->view());
  EXPECT_EQ(scene->audioFileViewController()->view()->superview(), nullptr);
  EXPECT_FALSE(scene->audioFileViewController()->isLoading());
  EXPECT_EQ(errorScene->error(), error);
  EXPECT_EQ(errorScene->errorTextField()->stringValue(), localized("Play Error File Invalid"));
  const pal::Rect group = errorScene->contentView()->frame();
  // The group is centred vertically and keeps its height when the window is resized, so the same
  // height serves both checks: (552 - h) / 2 and then (300 - h) / 2.
  EXPECT_DOUBLE_EQ(group.origin.y, (552 - group.size.height) / 2);
  window->setContentSize({600, 300});
  EXPECT_DOUBLE_EQ(errorScene->contentView()->frame().origin.y, (300 - group.size.height) / 2);
  EXPECT_EQ(errorScene->hoverButton()->title(), localized("Feedback"));
  EXPECT_EQ(MZRDataReportResponder::dataReportActionName(errorScene->hoverButton()), "反馈问题");

  completeLoad();
  EXPECT_EQ(errorScene->view()->superview(), nullptr);
  EXPECT_EQ(scene->mainContentView(), nullptr);
}

TEST_F(PlayerScene, StoppingShowsNoErrorForTheLoadersAnswerToTheEmptyLoad) {
  completeLoad();
  // Stop: the entry is unloaded and nothing is loaded; the engine-bound loader refuses the empty load.
  manager->playerController()->loadPlayerItem(nullptr);
  // The same error object is used twice below, first with no current entry and then with one, so
  // only the controller's state can explain the different outcomes.
  const auto refusal = pal::Error::make(ZNPVortaPlayerErrorDomain, ZNPVortaPlayerRefusedMediaErrorCode);
  std::thread([&] { scene->receiveErrorMessage(*errorMessage(refusal), kLoader); }).join();
  drainMainQueue();
  EXPECT_EQ(scene->mainContentView(), nullptr);

  // The same answer while an entry is current is that entry's failure.
  completeLoad();
  scene->receiveErrorMessage(*errorMessage(refusal), kLoader);
  drainMainQueue();
  EXPECT_EQ(scene->mainContentView(), scene->errorViewController()->view());
}

// Needs no scene, because the text is worked out by a static method from the error alone.
TEST(PlayerErrorScene, TheTextFollowsThePlayerErrorCode) {
  const std::string fallback = localized("Play Error Default");
  struct Case {
    std::string domain;
    std::int64_t module;
    std::int64_t code;
    std::int64_t detail;
    std::string text;
  } cases[] = {
      {MZRPlayerErrorDomain, 1, 19010, 0, localized("Play Error Memory")},
      {MZRPlayerErrorDomain, 1, 19011, 0, localized("Play Error Play Failed")},
      {MZRPlayerErrorDomain, 1, 19014, 0, localized("Play Error File Invalid")},
      {MZRPlayerErrorDomain, 1, 19202, 0, localized("Play Error File Invalid")},
      {MZRPlayerErrorDomain, 1, 19200, 0, localized("Play Error Unsupported File")},
      {MZRPlayerErrorDomain, 1, 19201, 0, localized("Play Error Unsupported File")},
      {MZRPlayerErrorDomain, 1, 19299, 0, localized("Play Error Unsupported File")},
      {MZRPlayerErrorDomain, 1, 19303, 0, localized("Play Error Unsupported File")},
      {MZRPlayerErrorDomain, 1, 19300, 4, fallback + " [1.19300.4]"},
      {MZRPlayerErrorDomain, 0, 19013, 0, fallback + " [0.19013.0]"},
      {"another.domain", 3, 5, 7, fallback + " [3.5.7]"},
      {"another.domain", 3, 19202, 7, fallback + " [3.19202.7]"},
  };
  for (const Case& c : cases) {
    auto error = MZRError::errorWithDomain(c.domain, c.module, c.code, c.detail);
    EXPECT_EQ(KVPPlayerErrorViewController::errorShowTextString(error.get()), c.text) << c.code;
  }
  // An error without the three parts shows zeros where they are missing.
  EXPECT_EQ(KVPPlayerErrorViewController::errorShowTextString(pal::Error::make("plain", 12).get()),
            fallback + " [0.12.0]");
  // The comparisons above use the same lookup on both sides, so they would still pass if it merely
  // gave back the key. This one would not.
  EXPECT_NE(fallback, "Play Error Default") << "the English text exists";
}

TEST_F(PlayerScene, MinimisingThePlayerWindowPausesOnlyWhenThePreferenceAsks) {
  auto& storage = *KVPPStorageManager::shared();
  auto& center = pal::NotificationCenter::defaultCenter();
  auto other = pal::Window::make({100, 100});
  struct Case {
    bool preference;
    bool playerWindow;
    bool pauses;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    player->clearActions();
    storage.setPreferenceValue(pal::Value(c.preference), KVPPreferenceMinimizeStopPlay);
    // The window that is passed along tells the scene whose minimising this is. The pause is
    // expected as soon as the post returns, with no drain in between.
    center.post(pal::kWindowDidMiniaturizeNotification, c.playerWindow ? window : other);
    EXPECT_EQ(player->actions(ZNPPlayerPauseActionType).size(), c.pauses ? 1u : 0u)
        << c.preference << c.playerWindow;
  }
}

}  // namespace
