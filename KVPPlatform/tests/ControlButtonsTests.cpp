// The control bar's button elements: made by class name, their looks (texts, report names, images named
// by stem), play/pause following the status and choosing the action, previous/next enabled by the
// manager's neighbours through loads, playlist changes and play-mode changes, the screenshot button
// following the video streams of each load and errors, the effects panel opened, replaced and closed, and
// the playlist toggle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include <spdlog/sinks/ostream_sink.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlCamera.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElementClasses.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlNext.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlay.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlayList.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPrevious.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSetting.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/PNGCodec.h"
#include "tests/support/TempDir.h"

namespace {

using controltest::actionMessage;
using controltest::ControlStack;
using controltest::drainMainQueue;
using controltest::entryFor;
using controltest::errorMessage;
using platformtest::KeyedActor;

// The senders named in messages that the tests hand straight to an element, one keyed as the media
// loader and one as the status component.
const KeyedActor kLoader(ZNPPlayerMediaLoaderComponentKey);
const KeyedActor kStatus(ZNPPlayerStatusComponentKey);

// Each test gets a fresh fixture and so its own player, manager and context. Elements are made
// through make(), which connects them to that stack.
class ControlButtons : public ::testing::Test {
 protected:
  // Makes the element through the class registry, as its name asks, and casts it to the wanted
  // type. A wrong name or type is recorded as a failure and gives null; a fatal assertion is not
  // possible in a function that returns a value.
  template <class T>
  pal::Ref<T> make(const std::string& className) {
    KVPPlayerControlElementClasses::registerElementClasses();
    auto element = std::dynamic_pointer_cast<T>(KVPPlayerControlElement::makeElementNamed(className));
    EXPECT_TRUE(element) << className;
    if (element) {
      // Given at once, so each element starts with a look and an enabled state taken from the
      // stack as it is now. Tests that need a certain starting state set it up before calling
      // make().
      element->setPlayerContext(stack.context);
    }
    return element;
  }

  static KVPPlayerControlButton& buttonOf(KVPPlayerControlElement& element) {
    // Casting to a reference throws if the view is another type, so a wrong view fails the test at
    // this point.
    return dynamic_cast<KVPPlayerControlButton&>(*element.elementView());
  }

  // Entries at /media/0.mkv ... added to the manager's playlist.
  std::vector<pal::Ref<ZNPPlayerItem>> addEntries(int count) {
    std::vector<pal::Ref<ZNPPlayerItem>> entries;
    // Numbering starts at 0 on each call. A second addEntries(1) therefore adds another item with
    // the path /media/0.mkv, a separate entry in the playlist all the same.
    for (int i = 0; i < count; ++i) {
      entries.push_back(entryFor("/media/" + std::to_string(i) + ".mkv"));
      stack.manager->playlist()->addPlayerItem(entries.back());
    }
    return entries;
  }

  // Loads the entry as the core would: current first, then the load messages to the monitors.
  void loadAsTheCoreDoes(const pal::Ref<ZNPPlayerItem>& entry,
                         std::initializer_list<ZNPPlayerMonitor*> monitors) {
    // The entry has to be current before the messages go out, because the elements look at the
    // current entry when they receive them.
    stack.controller->loadPlayerItem(entry);
    // Aspect 0 is the will-message and 1 the did-message. Every monitor gets the first before any
    // gets the second.
    for (unsigned aspect : {0u, 1u}) {
      for (ZNPPlayerMonitor* monitor : monitors) {
        monitor->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, aspect), kLoader);
      }
    }
  }

  // Being in the base fixture, the stack exists before the derived fixtures' camera and setting
  // members are made with it, and is destroyed after them.
  ControlStack stack;
};

TEST_F(ControlButtons, EachButtonElementIsMadeByItsClassNameWithItsLook) {
  struct Case {
    const char* className;
    const char* toolTip;
    const char* reportName;
    const char* action;
  };
  // Play, previous and next have actions of their own names, the other three share "clickButton:".
  // The play row holds its look before any status has arrived.
  const Case cases[] = {
      {"KVPPlayerControlPlay", "Play", "播放", "clickPlay:"},
      {"KVPPlayerControlPrevious", "Previous", "上一个文件", "clickPrevious:"},
      {"KVPPlayerControlNext", "Next", "下一个文件", "clickNext:"},
      {"KVPPlayerControlCamera", "Screenshot", "截图", "clickButton:"},
      {"KVPPlayerControlSetting", "Playback Effects", "播放效果", "clickButton:"},
      {"KVPPlayerControlPlayList", "Playlist", "播放列表", "clickButton:"},
  };
  for (const Case& c : cases) {
    auto element = make<KVPPlayerControlElement>(c.className);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->className(), c.className);
    auto& button = buttonOf(*element);
    EXPECT_EQ(element->elementView(), element->elementView()) << "one view, made once";
    EXPECT_EQ(button.frame(), (pal::Rect{0, 0, 20, 20})) << c.className;
    EXPECT_EQ(button.buttonType(), pal::ButtonType::MomentaryChange) << c.className;
    EXPECT_FALSE(button.isBordered()) << c.className;
    // The element itself is the button's target, so a click comes back to it under the action name
    // checked next.
    EXPECT_EQ(button.target(), element) << c.className;
    EXPECT_EQ(button.action(), c.action) << c.className;
    EXPECT_EQ(button.toolTip(), std::optional<std::string>(c.toolTip)) << c.className;
    EXPECT_EQ(MZRDataReportResponder::dataReportActionName(button.sharedFrom<pal::Object>()),
              std::optional<std::string>(c.reportName))
        << c.className;
    // None of the buttons has an image of its own for the disabled status.
    EXPECT_EQ(button.imageForStatus(MZRHoverButtonStatusDisabled), nullptr) << c.className;
  }
  auto play = make<KVPPlayerControlPlay>("KVPPlayerControlPlay");
  EXPECT_EQ(buttonOf(*play).focusRingType(), KVPPlayerControlButton::FocusRingType::None);
  // Play has a parent name covering both of its faces, while its action name changes between them
  // with the status.
  EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(buttonOf(*play).sharedFrom<pal::Object>()),
            std::optional<std::string>("播放/暂停"));
}

TEST_F(ControlButtons, NamesThatAreNoElementClassMakeNothing) {
  // A class that is registered and can be made, but is no element. It shows that the type is
  // checked and not just the name's presence in the registry.
  pal::ClassRegistry::shared().registerClass("ControlButtonsTestPlainObject", nullptr,
                                             [] { return std::make_shared<pal::Object>(); });
  for (const char* name : {"KVPPlayerControlNoSuchElement", "ControlButtonsTestPlainObject", ""}) {
    EXPECT_EQ(KVPPlayerControlElement::makeElementNamed(name), nullptr) << name;
  }
}

TEST_F(ControlButtons, ImagesAreTheBundlesNamedImagesOfEachStatus) {
  // A bundle of its own whose images are told apart by the red value of their one pixel.
  testsupport::TempDir bundle("control-images");
  const std::vector<std::string> stems{"play",   "Pause",    "skip_previous", "skip_next",
                                       "camera", "settings", "list"};
  const std::vector<std::string> suffixes{"_normal", "_hover", "_highlight"};
  // Maps each full image name to the red value written into its file, so an image that was loaded
  // can be traced back to its name.
  std::map<std::string, std::uint8_t> marks;
  for (const auto& stem : stems) {
    for (const auto& suffix : suffixes) {
      const std::string name = KVPPlayerControlButton::imageName(stem, suffix);
      // Counting starts at 1, which leaves 0 free to mean "no image". The normal, hover and
      // highlight images of "play" get 1, 2 and 3, "Pause" goes on with 4, and the 21st and last
      // mark still fits in a byte.
      const auto mark = static_cast<std::uint8_t>(marks.size() + 1);
      marks[name] = mark;
      // Full alpha keeps the red value as it is, and PNG stores it without loss, so the mark can
      // be compared exactly after loading.
      const std::uint8_t pixel[4] = {mark, 0, 0, 255};
      const auto png = pal::PNGCodec::encode(*pal::Image::makeWithPixels(1, 1, 4, pixel, 4));
      testsupport::writeFile(bundle / "resources" / (name + ".png"), std::string(png.begin(), png.end()));
    }
  }
  // Set after the files are written and before the elements are made, so the images they load come
  // from this folder.
  setenv(pal::Bundle::kRootEnvironmentVariable, bundle.path().c_str(), 1);

  auto play = make<KVPPlayerControlPlay>("KVPPlayerControlPlay");
  // Reads the mark back from the image, or 0 when the status has none.
  auto markOf = [](KVPPlayerControlButton& button, long status) {
    auto image = button.imageForStatus(status);
    return image ? image->pixelAt(0, 0)[0] : std::uint8_t{0};
  };
  struct Case {
    // A function and not a reference, because the "Pause" row must first switch the play button's
    // look, and only when its turn comes.
    std::function<KVPPlayerControlButton&()> button;
    const char* stem;
  };
  auto previous = make<KVPPlayerControlElement>("KVPPlayerControlPrevious");
  auto next = make<KVPPlayerControlElement>("KVPPlayerControlNext");
  auto camera = make<KVPPlayerControlElement>("KVPPlayerControlCamera");
  auto setting = make<KVPPlayerControlElement>("KVPPlayerControlSetting");
  auto list = make<KVPPlayerControlElement>("KVPPlayerControlPlayList");
  // The order counts: "play" and "Pause" use the same button, so the row for the first look has to
  // run before the second row changes it.
  const Case cases[] = {
      {[&]() -> KVPPlayerControlButton& { return buttonOf(*play); }, "play"},
      {[&]() -> KVPPlayerControlButton& {
         play->updateWithPlayerStatus(true);
         return buttonOf(*play);
       },
       "Pause"},
      {[&]() -> KVPPlayerControlButton& { return buttonOf(*previous); }, "skip_previous"},
      {[&]() -> KVPPlayerControlButton& { return buttonOf(*next); }, "skip_next"},
      {[&]() -> KVPPlayerControlButton& { return buttonOf(*camera); }, "camera"},
      {[&]() -> KVPPlayerControlButton& { return buttonOf(*setting); }, "settings"},
      {[&]() -> KVPPlayerControlButton& { return buttonOf(*list); }, "list"},
  };
  for (const Case& c : cases) {
    auto& button = c.button();
    EXPECT_EQ(markOf(button, MZRHoverButtonStatusNormal),
              marks[KVPPlayerControlButton::imageName(c.stem, "_normal")]);
    EXPECT_EQ(markOf(button, MZRHoverButtonStatusHover),
              marks[KVPPlayerControlButton::imageName(c.stem, "_hover")]);
    EXPECT_EQ(markOf(button, MZRHoverButtonStatusPressed),
              marks[KVPPlayerControlButton::imageName(c.stem, "_highlight")]);
    EXPECT_EQ(markOf(button, MZRHoverButtonStatusDisabled), 0) << c.stem;
  }
  // The checks above do not leave the test when they fail, so the variable is removed after a
  // failed comparison too.
  unsetenv(pal::Bundle::kRootEnvironmentVariable);
}

// ---- Play ----

TEST_F(ControlButtons, PlayTakesThePauseLookExactlyWhileTheStatusIsPlaying) {
  auto play = make<KVPPlayerControlPlay>("KVPPlayerControlPlay");
  auto& button = buttonOf(*play);
  EXPECT_EQ(button.toolTip(), std::optional<std::string>("Play")) << "not playing at first";
  struct Case {
    const char* key;
    pal::Value value;
    const char* toolTip;
    const char* reportName;
  };
  // The rows build on each other. The status goes back to Playing between the others, so Paused,
  // EngineError and Prepared each have to turn a Pause look back into Play.
  const Case cases[] = {
      {ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing), "Pause", "暂停"},
      {ZNPPlayerVolumePropertyKey, 0, "Pause", "暂停"},  // another key changes nothing
      {ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Paused), "Play", "播放"},
      {ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing), "Pause", "暂停"},
      {ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::EngineError), "Play", "播放"},
      {ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing), "Pause", "暂停"},
      {ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Prepared), "Play", "播放"},
  };
  for (const Case& c : cases) {
    // Called on the main thread, the message changes the look before it returns, so no queue has
    // to be drained.
    play->receivePropertyMessage(*ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(c.key, c.value),
                                 kStatus);
    EXPECT_EQ(button.toolTip(), std::optional<std::string>(c.toolTip)) << c.value.description();
    EXPECT_EQ(MZRDataReportResponder::dataReportActionName(button.sharedFrom<pal::Object>()),
              std::optional<std::string>(c.reportName));
  }
}

TEST_F(ControlButtons, AStatusMessageFromAnotherThreadChangesTheLookOnTheMainThread) {
  auto play = make<KVPPlayerControlPlay>("KVPPlayerControlPlay");
  // The thread is joined before anything is checked, so the message has certainly been received by
  // then.
  std::thread([&] {
    play->receivePropertyMessage(
        *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerStatusPropertyKey,
                                                              ZNPPlayerStatusValue(ZNPPlayerStatus::Playing)),
        kStatus);
  }).join();
  // Still the old look: the change waits in the main queue and takes effect only when the queue is
  // drained.
  EXPECT_EQ(buttonOf(*play).toolTip(), std::optional<std::string>("Play"));
  drainMainQueue();
  EXPECT_EQ(buttonOf(*play).toolTip(), std::optional<std::string>("Pause"));
}

TEST_F(ControlButtons, ClickingPlayPausesWhilePlayingAndPlaysOtherwise) {
  auto play = make<KVPPlayerControlPlay>("KVPPlayerControlPlay");
  struct Case {
    pal::Value status;
    const char* action;
  };
  // Only the status 3 makes a click pause. The other numbers, the negative one and a missing value
  // all make it play.
  const Case cases[] = {{3, ZNPPlayerPauseActionType}, {4, ZNPPlayerPlayActionType},
                        {0, ZNPPlayerPlayActionType},  {2, ZNPPlayerPlayActionType},
                        {-1, ZNPPlayerPlayActionType}, {{}, ZNPPlayerPlayActionType}};
  for (const Case& c : cases) {
    // Sets the player's property without sending a message, so the button still shows Play even at
    // 3. The action must therefore come from the player's status at the click, not from the look.
    stack.player->setProperty(ZNPPlayerStatusPropertyKey, c.status);
    // Drops the actions of earlier rounds, so the single action expected below is this click's.
    stack.player->clearActions();
    ASSERT_TRUE(buttonOf(*play).sendAction());
    const auto sent = stack.player->actions();
    ASSERT_EQ(sent.size(), 1u) << c.status.description();
    EXPECT_EQ(sent[0].type, c.action) << c.status.description();
    EXPECT_EQ(sent[0].source, play);
    EXPECT_EQ(buttonOf(*play).toolTip(), std::optional<std::string>("Play")) << "the click leaves the look";
  }
}

// ---- Previous and next ----

TEST_F(ControlButtons, OneEntryDisablesBothAndAddingASecondEnablesThemThroughThePlaylistAlone) {
  stack.manager->setPlayMode(ZNPPlayModeRepeatList);
  auto entries = addEntries(1);
  // Makes the entry current without any load message. The elements are made afterwards and must
  // find the state when they get their context.
  stack.controller->loadPlayerItem(entries[0]);
  auto previous = make<KVPPlayerControlPrevious>("KVPPlayerControlPrevious");
  auto next = make<KVPPlayerControlNext>("KVPPlayerControlNext");
  EXPECT_FALSE(buttonOf(*previous).isEnabled());
  EXPECT_FALSE(buttonOf(*next).isEnabled());

  // Neither a load nor a message follows, so the playlist's own change is the only thing that can
  // enable the buttons.
  addEntries(1);
  EXPECT_TRUE(buttonOf(*previous).isEnabled());
  EXPECT_TRUE(buttonOf(*next).isEnabled());

  // Removes the added entry and leaves the current one at index 0, which again has no neighbour
  // even though the list repeats.
  stack.manager->playlist()->removePlayerItemAtIndex(1);
  EXPECT_FALSE(buttonOf(*previous).isEnabled());
  EXPECT_FALSE(buttonOf(*next).isEnabled());
}

TEST_F(ControlButtons, InSequentialModeTheEndsHaveNoNeighbourInTheirDirection) {
  stack.manager->setPlayMode(ZNPPlayModeSequential);
  auto entries = addEntries(3);
  auto previous = make<KVPPlayerControlPrevious>("KVPPlayerControlPrevious");
  auto next = make<KVPPlayerControlNext>("KVPPlayerControlNext");
  struct Case {
    int entry;
    bool previousEnabled;
    bool nextEnabled;
  };
  // With three entries the first has only a next one, the middle has both and the last has only a
  // previous one. Going back to the first shows that an enabled button is disabled again.
  const Case cases[] = {{0, false, true}, {1, true, true}, {2, true, false}, {0, false, true}};
  for (const Case& c : cases) {
    loadAsTheCoreDoes(entries[c.entry], {previous.get(), next.get()});
    EXPECT_EQ(buttonOf(*previous).isEnabled(), c.previousEnabled) << c.entry;
    EXPECT_EQ(buttonOf(*next).isEnabled(), c.nextEnabled) << c.entry;
  }
}

TEST_F(ControlButtons, ClickingLoadsTheNeighbourEntry) {
  stack.manager->setPlayMode(ZNPPlayModeRepeatList);
  auto entries = addEntries(3);
  auto previous = make<KVPPlayerControlPrevious>("KVPPlayerControlPrevious");
  auto next = make<KVPPlayerControlNext>("KVPPlayerControlNext");
  // Starting at entry 1, next leads to 2, next again wraps to 0, and previous wraps back from 0 to
  // 2.
  loadAsTheCoreDoes(entries[1], {previous.get(), next.get()});
  ASSERT_TRUE(buttonOf(*next).sendAction());
  EXPECT_EQ(stack.manager->currentPlayerItem(), entries[2]);
  ASSERT_TRUE(buttonOf(*next).sendAction());
  EXPECT_EQ(stack.manager->currentPlayerItem(), entries[0]) << "repeat list wraps";
  ASSERT_TRUE(buttonOf(*previous).sendAction());
  EXPECT_EQ(stack.manager->currentPlayerItem(), entries[2]);
}

TEST_F(ControlButtons, APlayModeChangeReevaluatesAndAClickWithoutNeighbourKeepsPlaying) {
  stack.manager->setPlayMode(ZNPPlayModeRepeatList);
  auto entries = addEntries(2);
  auto next = make<KVPPlayerControlNext>("KVPPlayerControlNext");
  // The second of two entries is the end of the list. Repeat mode wraps to the first, so next is
  // enabled; in sequential mode nothing follows.
  loadAsTheCoreDoes(entries[1], {next.get()});
  ASSERT_TRUE(buttonOf(*next).isEnabled());

  // Only the mode changes here, with the same entry and playlist, so the button must react to the
  // mode itself.
  stack.manager->setPlayMode(ZNPPlayModeSequential);
  EXPECT_FALSE(buttonOf(*next).isEnabled());

  // Even when the button is clicked by other means, no neighbour must not unload the playing entry.
  stack.player->clearActions();
  // Calls the action directly, past the disabled button. It still answers true because the action
  // is known, but the current entry stays and the player receives nothing.
  EXPECT_TRUE(next->performAction("clickNext:", buttonOf(*next)));
  EXPECT_EQ(stack.manager->currentPlayerItem(), entries[1]);
  EXPECT_TRUE(stack.player->actions().empty());
}

TEST_F(ControlButtons, PlaylistChangesOffTheMainThreadReachTheButtonThroughTheMainQueue) {
  stack.manager->setPlayMode(ZNPPlayModeRepeatList);
  auto entries = addEntries(1);
  stack.controller->loadPlayerItem(entries[0]);
  auto next = make<KVPPlayerControlNext>("KVPPlayerControlNext");
  // The playlist is changed on another thread and the join comes first, so the check below sees
  // the finished change with the button's update still queued.
  std::thread([&] { addEntries(1); }).join();
  EXPECT_FALSE(buttonOf(*next).isEnabled());
  drainMainQueue();
  EXPECT_TRUE(buttonOf(*next).isEnabled());
}

// ---- Screenshot ----

class ControlCamera : public ControlButtons {
 protected:
  // The members are made before this body runs, so the camera's creation is not in the log text;
  // only what follows is counted.
  ControlCamera() { MZRLog::addLogger(sink); }
  // The sink is taken out before the members are destroyed, so nothing can log into a stream that
  // is gone.
  ~ControlCamera() override { MZRLog::removeLogger(sink); }

  // Loads an entry whose media knows its video streams, and sends the load messages.
  void loadWithStreams(std::optional<pal::Array> streams) {
    auto entry = entryFor("/media/" + std::to_string(++loads) + ".mkv");
    if (streams) {
      // Set before the load, because the camera looks the attribute up while it handles the
      // messages sent at the end.
      entry->mediaItem()->setValueForMediaAttributeKey(pal::Value(*streams), kZNPMediaVideoInfosAttributeKey);
    }
    loadAsTheCoreDoes(entry, {camera.get()});
  }
  // Counts how often the text appears in everything logged since the test began, not since the
  // last load.
  std::size_t nilLines() const {
    const std::string text = logged.str();
    std::size_t count = 0;
    for (auto at = text.find("voideInfo is nil"); at != std::string::npos;
         at = text.find("voideInfo is nil", at + 1)) {
      ++count;
    }
    return count;
  }

  // Declared before the sink, which writes into it by reference, and so destroyed after it.
  std::ostringstream logged;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink =
      std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
  pal::Ref<KVPPlayerControlCamera> camera = make<KVPPlayerControlCamera>("KVPPlayerControlCamera");
  // Raised before each use, so the paths start at /media/1.mkv and no two loads of a test share
  // one.
  int loads = 0;
};

TEST_F(ControlCamera, EnabledAfterALoadExactlyWhenTheEntryHasAVideoStream) {
  EXPECT_TRUE(buttonOf(*camera).isEnabled()) << "enabled before the first load";
  const pal::Array video{pal::Value(pal::Dictionary{{"videoWidth", pal::Value(1280)}})};
  struct Case {
    const char* name;
    std::optional<pal::Array> streams;
    bool enabled;
    std::size_t nilLines;
  };
  // The line counts add up over the loads: each load without video adds one line and each with
  // video adds none. It is one line and not two although both load messages arrive, so only one of
  // them leads to a decision.
  const Case cases[] = {
      {"audio only", pal::Array{}, false, 1},
      {"video", video, true, 1},
      {"audio only again", pal::Array{}, false, 2},
      {"video again", video, true, 2},
  };
  for (const Case& c : cases) {
    loadWithStreams(c.streams);
    EXPECT_EQ(buttonOf(*camera).isEnabled(), c.enabled) << c.name;
    EXPECT_EQ(nilLines(), c.nilLines) << c.name;
  }
}

TEST_F(ControlCamera, StreamsLearntFromTheDecoderThreadChangeTheButtonOnTheMainThread) {
  // Nothing is known about the streams yet, so the load sends a request to the generator and
  // leaves the button as it was.
  loadWithStreams(std::nullopt);
  ASSERT_TRUE(stack.player->lastGenerator);
  EXPECT_EQ(stack.player->lastGenerator->waiting(), 1u) << "only the did-message asks";
  // The answer is an empty list, which means no video. The button keeps its state until the main
  // queue runs the update.
  stack.player->lastGenerator->answer({{kZNPMediaVideoInfosAttributeKey, pal::Value(pal::Array{})}});
  EXPECT_TRUE(buttonOf(*camera).isEnabled());
  drainMainQueue();
  EXPECT_FALSE(buttonOf(*camera).isEnabled());
  EXPECT_EQ(nilLines(), 1u);
}

TEST_F(ControlCamera, OnlyAnErrorForEveryComponentDisablesIt) {
  // An error with a component's key concerns that component alone and leaves the button as it is.
  // One without a key is meant for every component and disables it.
  camera->receiveErrorMessage(*errorMessage(ZNPPlayerMediaLoaderComponentKey), kLoader);
  EXPECT_TRUE(buttonOf(*camera).isEnabled());
  camera->receiveErrorMessage(*errorMessage(std::nullopt), kLoader);
  EXPECT_FALSE(buttonOf(*camera).isEnabled());
}

TEST_F(ControlCamera, ClickingAsksForAScreenshot) {
  stack.player->clearActions();
  ASSERT_TRUE(buttonOf(*camera).sendAction());
  const auto sent = stack.player->actions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, ZNPPlayerScreenshotActionType);
  // The action names the camera element as its source, not the button that was clicked.
  EXPECT_EQ(sent[0].source, camera);
}

// ---- Effects panel ----

class ControlSetting : public ControlButtons {
 protected:
  // Puts the button into a shown window at a known place, because the panel takes both its parent
  // window and its position from the button.
  ControlSetting() {
    window->setFrameOrigin({100, 200});
    window->makeKeyAndOrderFront();
    buttonOf(*setting).setFrame({300, 10, 20, 20});
    window->contentView()->addSubview(setting->elementView());
  }
  // Asks in this order so that a missing panel, or one whose window is not loaded, answers false
  // before the window is requested.
  bool panelShown() const {
    const auto& panel = setting->settingWindowController();
    return panel && panel->isWindowLoaded() && panel->window()->isOnScreen();
  }

  pal::Ref<KVPScreenWindow> window = KVPScreenWindow::make({800, 478});
  pal::Ref<KVPPlayerControlSetting> setting = make<KVPPlayerControlSetting>("KVPPlayerControlSetting");
};

TEST_F(ControlSetting, ClickingOpensThePanelAsAChildWindowAtTheButton) {
  ASSERT_TRUE(buttonOf(*setting).sendAction());
  ASSERT_TRUE(panelShown());
  const auto& panel = setting->settingWindowController()->window();
  EXPECT_EQ(panel->parentWindow(), window);
  // The window's origin plus the button's origin in the content gives (400, 210), the button's
  // lower left corner on the screen.
  EXPECT_EQ(panel->screenFrame().origin, (pal::Point{100 + 300, 200 + 10}));
  EXPECT_EQ(MZRDataReportResponder::dataReportActionName(panel->contentView()->sharedFrom<pal::Object>()),
            std::optional<std::string>("播放效果调节"));
}

TEST_F(ControlSetting, ASecondClickClosesTheFirstPanelBeforeOpeningAnother) {
  ASSERT_TRUE(buttonOf(*setting).sendAction());
  // Keeping a reference lets the first panel's window be examined after the element has replaced
  // it.
  const auto first = setting->settingWindowController();
  ASSERT_TRUE(buttonOf(*setting).sendAction());
  const auto second = setting->settingWindowController();
  ASSERT_NE(first, second);
  EXPECT_FALSE(first->window()->isOnScreen());
  // Closing also detaches the panel from its parent, so old panels do not stay behind as child
  // windows.
  EXPECT_EQ(first->window()->parentWindow(), nullptr);
  EXPECT_TRUE(panelShown());
}

TEST_F(ControlSetting, UnloadingClosesThePanelAndAnErrorAlsoDisablesTheButtonUntilTheNextLoad) {
  ASSERT_TRUE(buttonOf(*setting).sendAction());
  // The did-message is sent first, while the panel is open, to show that it is ignored; only the
  // will-message closes the panel and drops its controller.
  setting->receiveActionMessage(*actionMessage(ZNPPlayerUnloadMediaActionType, 1), kLoader);
  EXPECT_TRUE(panelShown()) << "the did-message of an unload changes nothing";
  setting->receiveActionMessage(*actionMessage(ZNPPlayerUnloadMediaActionType, 0), kLoader);
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(setting->settingWindowController(), nullptr);

  // The unload did not disable the button, so a new click opens a panel again for the error cases.
  ASSERT_TRUE(buttonOf(*setting).sendAction());
  setting->receiveErrorMessage(*errorMessage(ZNPPlayerMediaLoaderComponentKey), kLoader);
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(buttonOf(*setting).isEnabled());
  // Without a component key the error closes the panel and disables the button, unlike the keyed
  // error just before it.
  setting->receiveErrorMessage(*errorMessage(std::nullopt), kLoader);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(buttonOf(*setting).isEnabled());

  // The will-message of the next load is enough to enable the button; the load need not have
  // finished.
  setting->receiveActionMessage(*actionMessage(ZNPPlayerLoadMediaActionType, 0), kLoader);
  EXPECT_TRUE(buttonOf(*setting).isEnabled());
}

TEST_F(ControlSetting, FreeingTheElementClosesItsPanel) {
  ASSERT_TRUE(buttonOf(*setting).sendAction());
  // Holds the window itself, so that it can still be asked whether it is on screen once the
  // element is gone.
  const auto panel = setting->settingWindowController()->window();
  // The view leaves the window's content first, and then the fixture gives up its own reference to
  // the element.
  setting->elementView()->removeFromSuperview();
  setting.reset();
  EXPECT_FALSE(panel->isOnScreen());
}

// ---- Playlist ----

TEST_F(ControlButtons, ThePlaylistButtonTogglesThePanelAndIsAlwaysEnabled) {
  auto list = make<KVPPlayerControlPlayList>("KVPPlayerControlPlayList");
  EXPECT_TRUE(buttonOf(*list).isEnabled());
  ASSERT_TRUE(buttonOf(*list).sendAction());
  ASSERT_TRUE(buttonOf(*list).sendAction());
  // The context counts the requests to toggle, so two clicks give 2 whatever the panel's state is.
  EXPECT_EQ(stack.context->playlistToggles, 2);
}

}  // namespace
