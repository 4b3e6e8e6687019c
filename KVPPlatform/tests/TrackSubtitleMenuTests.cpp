// The audio-track and subtitle rows of the player's context menu: track and subtitle lists rebuilt at each
// opening, ticks, switching and turning off, and subtitle files loaded with the warning for unpaired ones.

#include <gtest/gtest.h>

#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerAudioTrackMenuItem.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerSubtitleMenuItems.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/tests/LocalSubtitleTestSupport.h"
#include "KVPPlatform/tests/PlayerMenuTestSupport.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/ui/Application.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "tests/support/TempDir.h"

namespace {

using platformtest::PlayerMenuScene;

// Builds every item from the same string, so two tracks can be told apart by position alone. That
// is why the tests below compare ticks and payloads by index. A count of zero gives an empty list.
pal::Array tracks(std::size_t count) {
  pal::Array list;
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back(pal::Value(std::make_shared<ZNPAudioTrackItem>("language:eng")));
  }
  return list;
}

// The ticks of a submenu's rows, in order.
std::vector<bool> ticks(const pal::Menu& menu) {
  std::vector<bool> out;
  for (const auto& row : menu.items()) {
    // A row whose view is missing or of another class is recorded as unticked instead of being
    // skipped. The result therefore has one entry per row, and entry i belongs to row i.
    auto view = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*row));
    out.push_back(view && view->selected());
  }
  return out;
}

TEST(AudioTrackMenu, ListsTracksTicksTheCurrentAndSendsOnlyAnotherOne) {
  PlayerMenuScene scene;
  // The list and the current index go into the player before open(), because the submenu is built
  // from them when the menu opens. Indexes start at zero, so index 1 of three tracks gives false,
  // true, false.
  scene.player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey, tracks(3));
  scene.player().setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 1);
  scene.open("KVPPlayerVoiceMenuItem");
  auto row = scene.row<KVPPlayerAudioTrackMenuItem>("KVPPlayerAudioTrackMenuItem");
  const auto submenu = row->menuItem()->submenu();
  ASSERT_TRUE(submenu);
  EXPECT_EQ(submenu->items().size(), 3u);
  EXPECT_EQ(ticks(*submenu), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(row->menuItem()->isEnabled());
  EXPECT_FALSE(row->menuItemView()->selected()) << "the Audio Track row itself never shows a tick";
  // The Audio Track row is the delegate of the submenu it builds, which is also why it appears
  // below as the source of the switching action.
  EXPECT_EQ(KVPMenuAdditions::delegate(*submenu), row);
  auto firstView =
      std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*submenu->items()[0]));
  ASSERT_TRUE(firstView);
  EXPECT_EQ(firstView->frame(), (pal::Rect{0, 0, 150, 35}));
  EXPECT_FALSE(firstView->title().empty());

  // Forgets whatever was recorded while the scene was set up and opened, so that the empty list
  // expected after the first click speaks for that click alone.
  scene.player().clearActions();
  ASSERT_TRUE(submenu->items()[1]->performAction());
  EXPECT_TRUE(scene.player().actions().empty()) << "the ticked track is not sent again";
  // The third row is not the current track, so this click is sent. Its payload is the zero-based
  // position 2, not the track item or its language string.
  ASSERT_TRUE(submenu->items()[2]->performAction());
  const auto sent = scene.player().actions(ZNPPlayerAudioTrackSwitchingActionType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, pal::Value(2));
  EXPECT_EQ(sent[0].source, row);
}

TEST(AudioTrackMenu, NoTracksDisablesTheRowWithoutSubmenu) {
  PlayerMenuScene scene;
  // The first opening has two tracks so that there is a submenu to lose. Starting with an empty
  // list would also pass for a row that had never built one.
  scene.player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey, tracks(2));
  scene.open("KVPPlayerVoiceMenuItem");
  auto row = scene.find("KVPPlayerAudioTrackMenuItem");
  ASSERT_TRUE(row->menuItem()->submenu());
  scene.player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey, pal::Array{});
  scene.open("KVPPlayerVoiceMenuItem");
  // The row was looked up before the second opening and is not looked up again, so the same object
  // must drop its submenu and go grey. The menu item and its view keep separate enabled states,
  // and both have to change.
  EXPECT_FALSE(row->menuItem()->submenu());
  EXPECT_FALSE(row->menuItem()->isEnabled());
  EXPECT_FALSE(row->menuItemView()->enable());
}

TEST(AudioTrackMenu, TrackMessagesRebuildOrReTickWhileTheMenuExists) {
  PlayerMenuScene scene;
  // The menu is not opened anywhere in this test. Whatever appears in the submenu therefore comes
  // from the messages handed to the row, not from the rebuild at opening.
  auto row = scene.row<KVPPlayerAudioTrackMenuItem>("KVPPlayerAudioTrackMenuItem");
  const platformtest::KeyedActor audio(ZNPPlayerAudioComponentKey);
  EXPECT_FALSE(row->menuItem()->submenu());

  // The property and the message carry the same list, so the test holds whether the row takes the
  // tracks from the player or from the message. The later index changes are paired in the same
  // way.
  scene.player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey, tracks(2));
  row->receivePropertyMessage(
      *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerAudioTrackItemsPropertyKey, tracks(2)),
      audio);
  const auto submenu = row->menuItem()->submenu();
  ASSERT_TRUE(submenu);
  // No current index has been set yet, and the first track is ticked.
  EXPECT_EQ(ticks(*submenu), (std::vector<bool>{true, false}));

  scene.player().setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 1);
  row->receivePropertyMessage(
      *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 1),
      audio);
  // Compares the submenu pointers. An index message must keep the existing submenu and move the
  // tick inside it, because a replacement would pull the rows away from a menu that may be on
  // screen.
  EXPECT_EQ(row->menuItem()->submenu(), submenu) << "re-ticked, not rebuilt";
  EXPECT_EQ(ticks(*submenu), (std::vector<bool>{false, true}));

  // From the engine's thread the rows change on the main thread; other keys are ignored.
  scene.player().setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 0);
  std::thread([&] {
    row->receivePropertyMessage(
        *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 0),
        audio);
    // A rate message follows from the same thread. It must leave the submenu and its ticks alone,
    // so the state after draining reflects the index message before it.
    row->receivePropertyMessage(
        *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerRatePropertyKey, 1.5), audio);
  }).join();
  // The thread has been joined, so both messages have been received by now. The old ticks still
  // showing means that the change is waiting for the main thread, and drain() then lets it
  // through.
  EXPECT_EQ(ticks(*submenu), (std::vector<bool>{false, true}));
  PlayerMenuScene::drain();
  EXPECT_EQ(ticks(*submenu), (std::vector<bool>{true, false}));
  EXPECT_EQ(row->menuItem()->submenu(), submenu);
}

// Adds embedded subtitles to the menu scene. Tests call offer() first, then use() where a subtitle
// should be current, and open the menu last so that the rows are built from the finished state. A
// second offer() replaces the earlier list, and an empty one takes the subtitles away.
struct SubtitleScene : PlayerMenuScene {
  // Embedded subtitles named as given, reported by the player.
  void offer(const std::vector<std::string>& names) {
    pal::Array list;
    for (const auto& name : names) {
      list.push_back(pal::Value(ZNPInternalSubtitleItem::itemWithName(name, "en", "id-" + name)));
    }
    player().setProperty(ZNPPlayerInternalSubtitlesPropertyKey, list);
    PlayerSubtitle::setReadyForSubtitle(*context->stack.controller, true);
  }
  // Makes current an item taken from the controller's own subtitle list instead of building a new
  // one with the same name. The index is not checked here, so offer() must already have supplied
  // more than `index` names.
  void use(std::size_t index) {
    player().setProperty(ZNPPlayerCurrentSubtitlePropertyKey,
                         pal::Value(PlayerSubtitle::subtitleItems(*context->stack.controller)[index]));
  }
  pal::Ref<KVPPlayerSubtitleSwitchMenuItem> switchRow() const {
    return row<KVPPlayerSubtitleSwitchMenuItem>("KVPPlayerSubtitleSwitchMenuItem");
  }
};

TEST(SubtitleSwitchMenu, ListsSubtitlesWithTheOneInUseTickedAndAnOffRow) {
  struct Case {
    const char* name;
    std::optional<std::size_t> inUse;
    std::vector<std::string> rows;
  };
  // In the described rows " *" marks the tick. The off row comes last, so two subtitles give three
  // rows. With index 1 in use the tick is on "item 2", and with nothing in use it moves to "None".
  const std::vector<Case> cases{
      {"second in use", 1, {"item 1", "item 2 *", "None"}},
      {"none in use", std::nullopt, {"item 1", "item 2", "None *"}},
  };
  for (const Case& c : cases) {
    // A new scene for each case keeps the subtitle put in use by the first case out of the second,
    // which expects none.
    SubtitleScene scene;
    scene.offer({"item 1", "item 2"});
    if (c.inUse) {
      scene.use(*c.inUse);
    }
    scene.open("KVPPlayerSubtitleMenuItem");
    auto row = scene.switchRow();
    ASSERT_TRUE(row->menuItem()->submenu()) << c.name;
    EXPECT_EQ(PlayerMenuScene::describe(*row->menuItem()->submenu()), c.rows) << c.name;
    EXPECT_TRUE(row->menuItem()->isEnabled());
    // The off row belongs to the submenu but not to the row's subtitle items, hence two items here
    // against three rows above.
    EXPECT_EQ(row->subtitleItems().size(), 2u);
  }
}

TEST(SubtitleSwitchMenu, ChoosingSwitchesOrTurnsOffEvenWhenTicked) {
  SubtitleScene scene;
  scene.offer({"item 1", "item 2"});
  scene.open("KVPPlayerSubtitleMenuItem");
  const auto& rows = scene.switchRow()->menuItem()->submenu()->items();
  ASSERT_EQ(rows.size(), 3u);
  // Nothing is in use, so "item 2" is a real switch. Unlike an audio track, which is sent as an
  // index, the subtitle item itself travels as the payload.
  ASSERT_TRUE(rows[1]->performAction());
  auto loads = scene.player().actions(ZNPPlayerLoadSubtitleActionType);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].payload.asObject<ZNPSubtitleItem>()->name(), "item 2");
  // "Subtitle None" is ticked (nothing in use) and still turns subtitles off.
  ASSERT_TRUE(rows[2]->performAction());
  EXPECT_EQ(scene.player().actions(ZNPPlayerUnloadSubtitleActionType).size(), 1u);
}

TEST(SubtitleSwitchMenu, NoSubtitlesDisablesTheRowAndDropsItsSubmenuWhileLoadStaysAvailable) {
  SubtitleScene scene;
  scene.offer({"only"});
  scene.open("KVPPlayerSubtitleMenuItem");
  ASSERT_TRUE(scene.switchRow()->menuItem()->submenu());
  // Reporting an empty list after a filled one, then opening again, shows that the earlier submenu
  // is removed and not left with stale names.
  scene.offer({});
  scene.open("KVPPlayerSubtitleMenuItem");
  auto row = scene.switchRow();
  EXPECT_FALSE(row->menuItem()->submenu());
  EXPECT_FALSE(row->menuItem()->isEnabled());
  EXPECT_FALSE(row->menuItemView()->enable());
  // Loading a file does not depend on there being subtitles to switch between, so this row stays
  // enabled while its neighbour is disabled.
  auto load = scene.find("KVPPlayerSubtitleLoadMenuItem");
  EXPECT_TRUE(load->menuItem()->isEnabled());
  EXPECT_EQ(load->menuItemViewFrame(), (pal::Rect{0, 0, 200, 30}));
}

class SubtitleLoadMenu : public ::testing::Test {
 protected:
  void SetUp() override { pal::OpenPanel::setBackend(backend); }
  void TearDown() override { pal::OpenPanel::setBackend(nullptr); }
  // Creates the file before returning its path, so a chosen subtitle exists on disk. The content
  // is a single character, which means the tests depend on names and extensions and not on
  // subtitle text.
  std::string file(const std::string& name) {
    testsupport::writeFile(dir.path() / name, "1");
    return (dir.path() / name).string();
  }

  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  testsupport::TempDir dir{"menu-subtitles"};
  InstalledTestDesktop desktop;
};

TEST_F(SubtitleLoadMenu, ChosenFilesAreAddedAndAnUnpairedIdxWarnsOnce) {
  PlayerMenuScene scene;
  platformtest::loadEntry(scene.context->stack, file("movie.mp4"));
  auto load = scene.find("KVPPlayerSubtitleLoadMenuItem");

  // A cancelled panel does nothing.
  ASSERT_TRUE(load->menuItem()->performAction());
  ASSERT_EQ(backend->waitingCount(), 1u);
  EXPECT_EQ(backend->requests().back().parent.lock(), scene.window);
  ASSERT_TRUE(backend->respond(pal::ModalResponse::Cancel));
  // Drains before looking, so that an empty subtitle list means nothing was added and not that the
  // answer is still queued.
  PlayerMenuScene::drain();
  EXPECT_TRUE(PlayerSubtitle::subtitleItems(*scene.context->stack.controller).empty());

  // An .srt and an .idx without its .sub.
  platformtest::LogLines log;
  ASSERT_TRUE(load->menuItem()->performAction());
  // The path is kept in a variable because the log is searched for it further down.
  const std::string idx = file("lone.idx");
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(file("a.srt"), false),
                                                        pal::URL::fileURLWithPath(idx, false)}));
  PlayerMenuScene::drain();
  // Two files were chosen but one subtitle results: the .srt is added, while the .idx without its
  // .sub ends up in the warning.
  EXPECT_EQ(PlayerSubtitle::subtitleItems(*scene.context->stack.controller).size(), 1u);
  ASSERT_EQ(desktop->alerts.size(), 1u);
  EXPECT_TRUE(desktop->alerts[0].onMainThread);
  EXPECT_TRUE(log.contains("Not paired files:")) << log.text();
  EXPECT_TRUE(log.contains(idx)) << log.text();

  // Paired files bring no warning.
  ASSERT_TRUE(load->menuItem()->performAction());
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(file("b.srt"), false)}));
  PlayerMenuScene::drain();
  // The alerts add up over the whole test, so a count still at one means that this third round
  // brought no new warning.
  EXPECT_EQ(desktop->alerts.size(), 1u);
}

}  // namespace

namespace {

// Every row of the context menu, the rebuilt track and subtitle rows included, is chosen through the
// application's action dispatch (where the usage reports watch), targeted at its entry.
TEST(ContextMenuDispatch, RowsSendTheirActionsThroughTheApplication) {
  PlayerMenuScene scene;
  std::vector<std::pair<std::string, std::string>> dispatched;
  // The hook captures `dispatched` by reference and is set on the shared application object, so it
  // has to be removed before this test's locals go away. A missing target is recorded as "none"
  // instead of being dereferenced.
  pal::Application::shared()->setActionHook([&](std::string_view action, pal::Object* target, pal::Object*) {
    dispatched.emplace_back(std::string(action), target ? target->className() : "none");
  });
  scene.player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey, tracks(2));
  // Track 0 is current, so clicking the row at index 1 below is a switch that gets sent and not a
  // click on the ticked track.
  scene.player().setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 0);
  scene.open("KVPPlayerVoiceMenuItem");
  auto tracksRow = scene.row<KVPPlayerAudioTrackMenuItem>("KVPPlayerAudioTrackMenuItem");
  ASSERT_TRUE(tracksRow->menuItem()->submenu());
  EXPECT_TRUE(tracksRow->menuItem()->submenu()->items()[1]->performAction());
  scene.open("KVPPlayerPlayMenu");
  EXPECT_TRUE(scene.find("KVPPlayerSpeedResetMenuItem")->menuItem()->performAction());
  pal::Application::shared()->setActionHook(nullptr);
  // The whole list is compared, so each click must pass through the application once, in click
  // order, with the row's entry as target.
  EXPECT_EQ(dispatched, (std::vector<std::pair<std::string, std::string>>{
                            {"switchAudioTrackAction:", "KVPPlayerAudioTrackMenuItem"},
                            {"menuClickAction:", "KVPPlayerSpeedResetMenuItem"}}));
  // The hook watches without swallowing: both actions still arrive at the player.
  EXPECT_EQ(scene.player().actions(ZNPPlayerAudioTrackSwitchingActionType).size(), 1u);
  EXPECT_EQ(scene.player().actions(ZNPPlayerRateActionType).size(), 1u);
}

}  // namespace
