// The player's context-menu controller: the menu built once from the registered rows in their fixed
// order, refreshing and sizing on opening, highlight, and the scene told when the menu closes.

#include <gtest/gtest.h>

#include "KVPPlatform/tests/ControlElementTestSupport.h"
#include "KVPPlatform/tests/PlayerMenuTestSupport.h"
#include "KVPView/Category/ColorAdditionals.h"

namespace {

using platformtest::PlayerMenuScene;

// Strips the rows down to their class names, so a failed comparison prints readable names in place
// of pointers. Comparing the returned vector checks count and order together. It dereferences the
// items without a test, so the list may not hold a null row.
std::vector<std::string> classNames(const std::vector<pal::Ref<KVPPlayerMenuItem>>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) {
    names.push_back(item->className());
  }
  return names;
}

// The comparisons take whole lists, so a row that is added, dropped or moved fails here until the
// expected list follows. Sub rows are compared parent by parent, because the top-level list says
// nothing about what hangs below it.
TEST(PlayerMenuController, BuildsTheRegisteredTreeInItsFixedOrder) {
  PlayerMenuScene scene;
  EXPECT_EQ(classNames(scene.controller->menuItems()),
            (std::vector<std::string>{"KVPPlayerFinderMenuItem", "KVPEnterFullScreenMenuItem",
                                      "KVPWindowFontMenuItem", "KVPPlayerPlayMenu", "KVPPlayerScreenMenuItem",
                                      "KVPPlayerVoiceMenuItem", "KVPPlayerSubtitleMenuItem",
                                      "KVPFileInfomationMenuItem"}));
  // Equal indexes keep the registration order: Speed Up before Speed Down, Switch before Load.
  EXPECT_EQ(classNames(scene.find("KVPPlayerPlayMenu")->subItems()),
            (std::vector<std::string>{"KVPPlayerPlayCycleListMenuItem", "KVPPlayerCycleSingleMenuItem",
                                      "KVPPlayerCycleRandMenuItem", "KVPPlayerSpeedValueMenuItem",
                                      "KVPPlayerSpeedAddMenuItem", "KVPPlayerSpeedSubtractMenuItem",
                                      "KVPPlayerSpeedResetMenuItem", "KVPPlayerScreenshotMenuItem",
                                      "KVPPlayerScreenshotFinderMenuItem"}));
  EXPECT_EQ(
      classNames(scene.find("KVPPlayerScreenMenuItem")->subItems()),
      (std::vector<std::string>{"KVPPlayerRadioDefaultMenuItem", "KVPPlayerFirstRadioMenuItem",
                                "KVPPlayerSecondRadioMenuItem", "KVPPlayerRotateClockwiseMenuItem",
                                "KVPPlayerRotateAnticlockwiseMenuItem", "KVPPlayerVerticalOverturnMenuItem",
                                "KVPPlayerHorizontalOverturnMenuItem", "KVPPlayerImageQualityMenuItem"}));
  EXPECT_EQ(classNames(scene.find("KVPPlayerVoiceMenuItem")->subItems()),
            std::vector<std::string>{"KVPPlayerAudioTrackMenuItem"});
  EXPECT_EQ(classNames(scene.find("KVPPlayerSubtitleMenuItem")->subItems()),
            (std::vector<std::string>{"KVPPlayerSubtitleSwitchMenuItem", "KVPPlayerSubtitleLoadMenuItem"}));
}

TEST(PlayerMenuController, MenuIsBuiltOnceWithItsTitleDelegateAndSeparators) {
  PlayerMenuScene scene;
  const auto menu = scene.controller->menu();
  // Copying the reference keeps this row alive, so the later comparison of addresses can't pass by
  // accident with a new row placed at a freed address.
  const auto firstRow = scene.controller->menuItems()[0];
  EXPECT_EQ(scene.controller->menu(), menu);
  EXPECT_EQ(scene.controller->menuItems()[0], firstRow) << "the tree is not built again";
  EXPECT_EQ(menu->title(), "播放区右键菜单");
  EXPECT_EQ(KVPMenuAdditions::delegate(*menu), scene.controller);
  // Eight top-level rows give eight items, so a single separator would already make nine.
  EXPECT_EQ(menu->items().size(), 8u) << "no top-level row has a separator";

  scene.open("KVPPlayerPlayMenu");
  const auto playback = PlayerMenuScene::describe(*scene.find("KVPPlayerPlayMenu")->menuItem()->submenu());
  // Nine child rows plus two separators make 11. The first separator follows the three play-order
  // rows at 0 to 2 and so lands at 3. The four speed rows fill 4 to 7, the second separator is 8,
  // and the two screenshot rows end the list at 9 and 10.
  ASSERT_EQ(playback.size(), 11u);
  EXPECT_EQ(playback[3], "-");
  EXPECT_EQ(playback[8], "-");
  scene.open("KVPPlayerScreenMenuItem");
  const auto content =
      PlayerMenuScene::describe(*scene.find("KVPPlayerScreenMenuItem")->menuItem()->submenu());
  // Eight child rows plus two separators make 10: three ratio rows, a separator at 3, the four
  // rotate and overturn rows at 4 to 7, a separator at 8, and the image quality row last at 9.
  ASSERT_EQ(content.size(), 10u);
  EXPECT_EQ(content[3], "-");
  EXPECT_EQ(content[8], "-");
}

TEST(PlayerMenuController, RowsGetTheContextWhichTheControllerHoldsWeakly) {
  PlayerMenuScene scene;
  EXPECT_EQ(scene.find("KVPPlayerSpeedAddMenuItem")->playerContext(), scene.context);
  EXPECT_EQ(scene.controller->playerContext(), scene.context);
  // A weak reference watches the context without keeping it alive. Once the scene lets go, it
  // expires if nothing else, neither the controller nor a row, still owns the context.
  pal::Weak<platformtest::ScriptedSceneContext> weak = scene.context;
  // The row is fetched before the context goes and is held here, so the last check asks a living
  // row about a context that has ended. It must answer null, not a dangling pointer.
  auto row = scene.find("KVPPlayerAudioTrackMenuItem");
  scene.context.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(row->playerContext(), nullptr);
}

TEST(PlayerMenuController, ClosingWithoutChoosingReachesTheScene) {
  PlayerMenuScene scene;
  scene.open();
  scene.controller->menuDidClose(*scene.controller->menu());
  EXPECT_EQ(scene.context->menuCloses, 1);
  // A scene that has gone is not asked.
  auto controller = KVPPlayerMenuController::initWithPlayerContext(nullptr);
  // The menu passed in belongs to the other controller. What matters is the null context: the call
  // has to return quietly, and the count staying at 1 shows that the first scene wasn't reached by
  // way of its menu.
  controller->menuDidClose(*scene.controller->menu());
  EXPECT_EQ(scene.context->menuCloses, 1);
}

TEST(PlayerMenuController, OpeningGivesEveryTopRowTheWidestWidthAt35) {
  PlayerMenuScene scene;
  scene.open();
  // The expected width is worked out from the rows' own frames, not written down, because it
  // depends on how wide the titles measure. The second loop then looks at the views' frames, which
  // are a separate value: a row keeps its own width while its view takes the widest.
  double widest = 0;
  for (const auto& item : scene.controller->menuItems()) {
    widest = std::max(widest, item->menuItemViewFrame().size.width);
  }
  // Besides checking the minimum width, this catches an empty row list, where the widest would
  // stay 0 and the loop below would check nothing.
  EXPECT_GE(widest, 150);
  for (const auto& item : scene.controller->menuItems()) {
    EXPECT_EQ(item->menuItemView()->frame(), (pal::Rect{0, 0, widest, 35})) << item->className();
  }
}

TEST(PlayerMenuController, HighlightMovesBetweenTopRows) {
  PlayerMenuScene scene;
  auto& menu = *scene.controller->menu();
  const auto blue = Additionals::colorWithHexString("0096FF");
  auto first = scene.controller->menuItems()[0];
  auto last = scene.controller->menuItems()[7];
  // The controller is called directly, as the delegate of the top-level menu. It has to remember
  // the highlighted item between calls, since the next call names just the new row and the old one
  // must be found and cleared.
  scene.controller->willHighlightItem(menu, first->menuItem());
  EXPECT_EQ(first->menuItemView()->layer()->backgroundColor(), blue);
  scene.controller->willHighlightItem(menu, last->menuItem());
  EXPECT_EQ(first->menuItemView()->layer()->backgroundColor(), pal::Color::clearColor());
  EXPECT_EQ(last->menuItemView()->layer()->backgroundColor(), blue);
  EXPECT_EQ(scene.controller->highlightItem(), last->menuItem());
  // A null item means that no row is highlighted any more, so the last row is cleared and no other
  // one is painted.
  scene.controller->willHighlightItem(menu, nullptr);
  EXPECT_EQ(last->menuItemView()->layer()->backgroundColor(), pal::Color::clearColor());
}

// Which rows are enabled after opening, by the player's state.
TEST(PlayerMenuController, OpeningShowsEachRowsStateForThePlayer) {
  struct Case {
    const char* name;
    std::int64_t status;
    // None and an empty array are different inputs: an empty array is a loaded entry whose streams
    // are known and contain no video.
    std::optional<pal::Array> videoInfos;  // none: no current entry
    std::vector<bool> topEnabled;          // the eight top-level rows, in order
    bool screenshot;
  };
  const pal::Array video = PlayerMenuScene::oneVideoStream();
  // In the flags, position 3 is the play menu, 4 the screen row, 5 the voice row and 6 the
  // subtitle row. An entry without video turns off 4 and 6 and leaves sound usable. The error
  // status turns off 3 to 6 although a video stream is there, so status is judged as well as
  // streams.
  const std::vector<Case> cases{
      {"video playing", 3, video, {true, true, true, true, true, true, true, true}, true},
      {"engine error", -100, video, {true, true, true, false, false, false, false, true}, false},
      {"audio only", 3, pal::Array{}, {true, true, true, true, false, true, false, true}, false},
      {"no entry", 0, std::nullopt, {true, true, true, true, false, true, false, true}, false},
  };
  for (const Case& c : cases) {
    // A new scene for each case keeps the enabled flags of one case from showing up in the next.
    PlayerMenuScene scene;
    scene.setStatus(c.status);
    scene.loadEntry(c.videoInfos);
    // Status and entry must be in place before this, because opening is the moment when the rows
    // read the player's state. The play menu is opened separately, as the screenshot row checked
    // below sits in that submenu.
    scene.open();
    scene.open("KVPPlayerPlayMenu");
    std::vector<bool> enabled;
    for (const auto& item : scene.controller->menuItems()) {
      enabled.push_back(item->menuItem()->isEnabled());
      // The platform item and the drawn row hold separate flags. If they differed, a row could
      // look usable and not be, or the reverse.
      EXPECT_EQ(item->menuItemView()->enable(), item->menuItem()->isEnabled()) << c.name;
    }
    EXPECT_EQ(enabled, c.topEnabled) << c.name;
    EXPECT_EQ(scene.find("KVPPlayerScreenshotMenuItem")->menuItem()->isEnabled(), c.screenshot) << c.name;
  }
}

}  // namespace

namespace {

// Rows enabled by video streams keep their state while the streams are being found, then follow the answer,
// which arrives on the main thread. Each row asks for itself; the Subtitles row asks last.
TEST(PlayerMenuController, StreamRowsWaitForGeneratedStreams) {
  controltest::ControlStack stack;
  auto window = KVPScreenWindow::make({800, 450});
  stack.context->contentView = std::make_shared<pal::View>(pal::Rect{0, 0, 800, 450});
  window->contentView()->addSubview(stack.context->contentView);
  auto controller = KVPPlayerMenuController::initWithPlayerContext(stack.context);
  controller->menu();
  // The row is taken by position and the assertion below confirms its class, so a changed menu
  // order stops the test here and doesn't let it go on with another row.
  auto subtitles = controller->menuItems()[6];
  ASSERT_EQ(subtitles->className(), "KVPPlayerSubtitleMenuItem");
  // Set up without an entry: disabled, and the row view shows it from the first set-up on.
  EXPECT_FALSE(subtitles->menuItem()->isEnabled());
  EXPECT_FALSE(subtitles->menuItemView()->enable());

  struct Case {
    const char* name;
    pal::Array streams;
    bool enabled;
  };
  // The cases share one controller, so their order counts. The row starts disabled and goes to
  // enabled, disabled and enabled again; each answer has to change the flag, and a row that
  // ignored its answer would fail every round.
  const std::vector<Case> cases{{"video", PlayerMenuScene::oneVideoStream(), true},
                                {"audio only", {}, false},
                                {"video again", PlayerMenuScene::oneVideoStream(), true}};
  for (const Case& c : cases) {
    stack.controller->loadPlayerItem(controltest::entryFor("/m/clip.mkv"));
    // Sampled after loading and before opening, so the two later comparisons measure what opening
    // and the unanswered request do to the row, apart from any effect of loading.
    const bool before = subtitles->menuItem()->isEnabled();
    controller->menuWillOpen(*controller->menu());
    ASSERT_TRUE(stack.player->lastGenerator) << c.name;
    // Running the queue before the answer exists shows that opening hasn't posted a premature
    // change.
    controltest::drainMainQueue();
    EXPECT_EQ(subtitles->menuItem()->isEnabled(), before) << c.name << ": unchanged while generating";
    // Answering the last generator reaches the subtitle row's request because that row asks last.
    // If the menu order changed so that another row asked later, this would answer the wrong
    // request.
    stack.player->lastGenerator->answer({{kZNPMediaVideoInfosAttributeKey, pal::Value(c.streams)}});
    EXPECT_EQ(subtitles->menuItem()->isEnabled(), before)
        << c.name << ": the answer waits for the main thread";
    controltest::drainMainQueue();
    EXPECT_EQ(subtitles->menuItem()->isEnabled(), c.enabled) << c.name;
    EXPECT_EQ(subtitles->menuItemView()->enable(), c.enabled) << c.name;
  }
}

}  // namespace
