// The effects panel's audio and subtitle pages: the track row and its chooser, the subtitle selector cell
// with its note and button, the subtitle chooser that reads the subtitles anew on every appearance, and
// adding subtitle files through the caption sheet on the player window.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioTrackSelectionViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPZenbarPlayerSettingDataSource.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectionViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/window/KVPPlayerSettingWindowController.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/tests/EffectsPanelTestSupport.h"
#include "KVPPlatform/tests/LocalSubtitleTestSupport.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "tests/support/TempDir.h"

using effectspaneltest::drainMainQueue;
using effectspaneltest::localized;
using effectspaneltest::StoringDataSource;

namespace {

// Joins a scripted player stack to the real data source built on its manager, so a test can set
// player properties on one side and read the actions the pages send on the other. The stack has to
// stay declared before the source: members are initialised in declaration order, and the source's
// initialiser reads stack.manager.
struct Player {
  platformtest::ScriptedStack stack;
  pal::Ref<KVPZenbarPlayerSettingDataSource> source =
      KVPZenbarPlayerSettingDataSource::dataSourceWithPlayerManager(stack.manager);
};

// Takes a page through load and first appearance. The data source goes in before view(), because
// loading settles whether the track row can open; tests that need tracks therefore set the player
// properties before calling this.
pal::Ref<KVPPlayerSettingAudioSettingViewController> audioPage(
    const pal::Ref<KVPPlayerSettingDataSource>& source) {
  auto page = std::make_shared<KVPPlayerSettingAudioSettingViewController>();
  page->setDataSource(source);
  page->view();
  page->viewWillAppear();
  return page;
}

// The same sequence for the subtitle page. The parameter is the base data source type, so the
// tests can pass either the storing source or the player-backed one.
pal::Ref<KVPPlayerSettingSubtitleSettingViewController> subtitlePage(
    const pal::Ref<KVPPlayerSettingDataSource>& source) {
  auto page = std::make_shared<KVPPlayerSettingSubtitleSettingViewController>();
  page->setDataSource(source);
  page->view();
  page->viewWillAppear();
  return page;
}

std::vector<std::string> rowTitles(const MZRNavigationListViewController& list) {
  std::vector<std::string> titles;
  for (const auto& item : list.listItems()) {
    titles.push_back(item->title().value_or("<none>"));
  }
  return titles;
}

// The second argument is fixed at "en", so test items differ just in name and identifier.
pal::Ref<ZNPInternalSubtitleItem> stream(const std::string& name, const std::string& identifier) {
  return ZNPInternalSubtitleItem::itemWithName(name, "en", identifier);
}

}  // namespace

TEST(EffectsPanelAudioSubtitle, OneAudioTrackIsShownAndListedSelected) {
  Player player;
  // Both properties are set before the page exists, since the first load decides whether the row
  // gets a chooser.
  player.stack.player->setProperty(ZNPPlayerAudioTrackItemsPropertyKey, pal::Array{pal::Value("Stereo")});
  player.stack.player->setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, pal::Value(0));
  auto page = audioPage(player.source);
  ASSERT_EQ(page->listItems().size(), 1u);
  const pal::Ref<MZRNavigationListItem>& row = page->audioTrackItem();
  EXPECT_EQ(row->title(), localized("audio track"));
  // The expected text is what the data source makes of the track, not the literal "Stereo", so the
  // row, the cell and the chooser are held to one common name.
  const std::string trackName = player.source->audioTrackNames().at(0);
  EXPECT_EQ(row->valueString(), trackName);
  auto cell = std::dynamic_pointer_cast<MZRNavigationCascadeItemView>(row->itemView());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->tipsField()->stringValue(), trackName);
  EXPECT_FALSE(cell->cascadeButton()->isHidden());

  auto chooser = std::dynamic_pointer_cast<KVPPlayerSettingAudioTrackSelectionViewController>(
      row->contentViewController());
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->title(), localized("audio track"));
  chooser->view();
  chooser->viewWillAppear();
  EXPECT_EQ(rowTitles(*chooser), (std::vector<std::string>{trackName}));
  EXPECT_EQ(chooser->selectedIndex(), 0);
  chooser->setSelectedIndex(0);
  // actions() is read without a type filter, so this also proves that loading and showing the page
  // and the chooser sent nothing.
  EXPECT_TRUE(player.stack.player->actions().empty()) << "the selected track again sends nothing";
}

TEST(EffectsPanelAudioSubtitle, ChoosingAnotherTrackSendsItsIndex) {
  Player player;
  player.stack.player->setProperty(ZNPPlayerAudioTrackItemsPropertyKey,
                                   pal::Array{pal::Value("a"), pal::Value("b"), pal::Value("c")});
  player.stack.player->setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, pal::Value(0));
  auto page = audioPage(player.source);
  auto chooser = page->audioTrackItem()->contentViewController();
  auto list = std::dynamic_pointer_cast<KVPPlayerSettingAudioTrackSelectionViewController>(chooser);
  ASSERT_NE(list, nullptr);
  list->view();
  list->viewWillAppear();
  // The current track is 0, so index 2 is a real change. The payload is the zero-based row itself:
  // the third of "a", "b", "c" sends 2.
  list->setSelectedIndex(2);
  auto sent = player.stack.player->actions(ZNPPlayerAudioTrackSwitchingActionType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, pal::Value(2));
}

// Loading without tracks leaves the row with a placeholder text, no chooser and a hidden button.
// Appearing again renews the text alone.
TEST(EffectsPanelAudioSubtitle, WithoutTracksAtFirstLoadTheRowNeverOpens) {
  Player player;
  auto page = audioPage(player.source);
  const pal::Ref<MZRNavigationListItem>& row = page->audioTrackItem();
  EXPECT_EQ(row->contentViewController(), nullptr);
  EXPECT_EQ(row->valueString(), localized("no available audiotrack"));
  auto cell = std::dynamic_pointer_cast<MZRNavigationCascadeItemView>(row->itemView());
  EXPECT_TRUE(cell->cascadeButton()->isHidden());

  // Tracks that appear later are named, but the row stays closed for this panel.
  player.stack.player->setProperty(ZNPPlayerAudioTrackItemsPropertyKey, pal::Array{pal::Value("late")});
  player.stack.player->setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, pal::Value(0));
  page->viewWillAppear();
  EXPECT_EQ(row->contentViewController(), nullptr);
  EXPECT_TRUE(cell->cascadeButton()->isHidden());
  EXPECT_EQ(row->valueString(), player.source->audioTrackNames().at(0));
}

// The note and the button exclude each other, and the number of entries decides between them: the
// off entry does not count as a subtitle, so lists of 0 and 1 show the note, lists of 2 and 3 the
// button. The current index has no say, as the third case shows: "off" is in use there and the
// button is still visible.
TEST(EffectsPanelAudioSubtitle, TheSelectorShowsTheNoteOrTheCurrentSubtitle) {
  struct Case {
    const char* name;
    std::vector<std::string> subtitles;
    std::int64_t current;
    bool noteShown;
  };
  const std::vector<Case> cases = {
      {"none at all", {}, 0, true},
      {"only the off entry", {"off"}, 0, true},
      {"present but none in use", {"off", "English"}, 0, false},
      {"one in use", {"off", "English", "French"}, 2, false},
  };
  for (const Case& c : cases) {
    // A new source and page for each case, filled before the page loads, so nothing carries over
    // from the previous case.
    auto source = std::make_shared<StoringDataSource>();
    source->subtitles = c.subtitles;
    source->setCurrentSubtitleIndex(c.current);
    auto page = subtitlePage(source);
    auto& selector = *page->subtitleSelectorCellViewController();
    EXPECT_EQ(selector.noneSubtitleTips()->isHidden(), !c.noteShown) << c.name;
    EXPECT_EQ(selector.cascadeButton()->isHidden(), c.noteShown) << c.name;
    // Compared with the source's own answer, not a literal, so the button and the row must agree
    // even for the empty list, where index 0 names no entry.
    EXPECT_EQ(selector.cascadeButton()->title(), source->currentSubtitleName()) << c.name;
    EXPECT_EQ(page->subtitleItem()->valueString(), source->currentSubtitleName()) << c.name;
    // The chooser exists whether or not there are subtitles.
    EXPECT_NE(page->subtitleItem()->contentViewController(), nullptr) << c.name;
  }
}

TEST(EffectsPanelAudioSubtitle, TheSelectorCellIsExpandedWithItsLooks) {
  auto page = subtitlePage(std::make_shared<StoringDataSource>());
  auto& selector = *page->subtitleSelectorCellViewController();
  auto cell = selector.expandableItemView();
  EXPECT_TRUE(cell->isExpanded());
  EXPECT_EQ(cell->expandedHeight(), 100);
  EXPECT_EQ(cell->collapsedHeight(), 45);
  EXPECT_TRUE(cell->monopolizeExpand());
  EXPECT_EQ(selector.noneSubtitleTips()->stringValue(), localized("no available subtitle"));
  EXPECT_EQ(page->subtitleItem()->title(), localized("select subtitle"));
  MZRHoverButton& cascade = *selector.cascadeButton();
  EXPECT_EQ(cascade.borderWidth(), 1);
  EXPECT_EQ(cascade.cornerRadius(), 4.0);
  // 0x96 is 150, so the green component is 150 / 255, about 0.588. The border colour is compared
  // through toString(), that is, by its printed form.
  const pal::Color blue = pal::Color::sRGB(0, 0x96 / 255.0, 1);
  EXPECT_EQ(cascade.borderColorForStatus(MZRHoverButton::fourStatus()[1])->toString(), blue.toString());
  EXPECT_EQ(cascade.titleAttributesForStatus(MZRHoverButton::fourStatus()[0])->foregroundColor,
            pal::Color::whiteColor().withAlphaComponent(0.4));
}

TEST(EffectsPanelAudioSubtitle, TheSubtitleChooserReadsTheSubtitlesAnewEachTime) {
  Player player;
  testsupport::TempDir dir("effects-panel-subtitles");
  // The movie path lies in a fresh temporary directory, which keeps files from elsewhere on the
  // machine from sitting beside it.
  platformtest::loadEntry(player.stack, (dir / "movie.mp4").string());
  PlayerSubtitle::setReadyForSubtitle(*player.stack.controller, true);
  player.stack.player->setProperty(ZNPPlayerInternalSubtitlesPropertyKey,
                                   pal::Array{pal::Value(stream("One", "s1"))});
  auto page = subtitlePage(player.source);
  auto chooser = std::dynamic_pointer_cast<KVPPlayerSettingSubtitleSelectionViewController>(
      page->subtitleItem()->contentViewController());
  ASSERT_NE(chooser, nullptr);
  // The off entry takes row 0 in front of the streams, which shifts them by one: "One" is row 1
  // and "Two" is row 2. With no current subtitle set, row 0 is the selected one.
  const std::string off = localized("don't display subtitle");
  EXPECT_EQ(page->subtitleSelectorCellViewController()->cascadeButton()->title(), off);
  chooser->view();
  chooser->viewWillAppear();
  EXPECT_EQ(rowTitles(*chooser), (std::vector<std::string>{off, "One"}));
  EXPECT_EQ(chooser->selectedIndex(), 0);

  player.stack.player->setProperty(
      ZNPPlayerInternalSubtitlesPropertyKey,
      pal::Array{pal::Value(stream("One", "s1")), pal::Value(stream("Two", "s2"))});
  // The current item comes from a separate stream() call with the same name and identifier as the
  // list's second entry, and the chooser has to find it at row 2.
  player.stack.player->setProperty(ZNPPlayerCurrentSubtitlePropertyKey, pal::Value(stream("Two", "s2")));
  // The same chooser appears again without being rebuilt, so the new row and the new selection can
  // come from nothing but this call.
  chooser->viewWillAppear();
  EXPECT_EQ(rowTitles(*chooser), (std::vector<std::string>{off, "One", "Two"}));
  EXPECT_EQ(chooser->selectedIndex(), 2);
  EXPECT_TRUE(player.stack.player->actions().empty()) << "appearing selects without sending";

  // Row 2 is already current, so choosing it is no change and must not load the subtitle again.
  chooser->setSelectedIndex(2);
  EXPECT_TRUE(player.stack.player->actions().empty());
  chooser->setSelectedIndex(1);
  auto loads = player.stack.player->actions(ZNPPlayerLoadSubtitleActionType);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].payload.asObject<ZNPSubtitleItem>()->name(), "One");
  chooser->setSelectedIndex(0);
  // The count covers the whole test: turning subtitles off sends one unload, and the earlier
  // switch to "One" must not have added another.
  EXPECT_EQ(player.stack.player->actions(ZNPPlayerUnloadSubtitleActionType).size(), 1u);
}

// Replaces the process-wide open panel backend with a headless one, so a test can answer the sheet
// itself. The backend member is constructed before SetUp() runs and hands it over.
class EffectsPanelAddSubtitle : public ::testing::Test {
 protected:
  void SetUp() override { pal::OpenPanel::setBackend(backend); }
  // The backend setting is static and would outlive the fixture, so it is cleared for the tests
  // that follow in the same process.
  void TearDown() override { pal::OpenPanel::setBackend(nullptr); }

  std::string path(const std::string& name) const { return (dir.path() / name).string(); }

  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  testsupport::TempDir dir{"effects-panel-add"};
};

TEST_F(EffectsPanelAddSubtitle, ChosenFilesAndFolderEntriesArriveAsOneBatch) {
  // Choosing the folder "movies" is expected to yield a.srt and c.ass: b.txt is left out for its
  // type and d.srt because it lies one folder deeper. e.idx stays outside, to be chosen directly.
  for (const char* name : {"movies/a.srt", "movies/b.txt", "movies/c.ass", "movies/inner/d.srt", "e.idx"}) {
    testsupport::writeFile(dir.path() / name, "1");
  }
  std::filesystem::create_directories(dir.path() / "empty");
  auto source = std::make_shared<StoringDataSource>();
  auto controller = KVPPlayerSettingWindowController::initWithDataSource(source);
  auto parent = pal::Window::make({640, 360});
  controller->window()->setParentWindow(parent);
  auto page = std::dynamic_pointer_cast<KVPPlayerSettingSubtitleSettingViewController>(
      controller->rootViewController()->listItems()[2]->contentViewController());
  // Puts the page into the panel's window, whose parent is the player window; the sheet's parent
  // is checked against that outer window below.
  controller->window()->setContentViewController(page);
  page->viewWillAppear();
  MZRHoverButton& add = *page->subtitleSelectorCellViewController()->addButton();

  struct Case {
    const char* name;
    pal::ModalResponse response;
    std::vector<pal::URL> chosen;
    std::vector<std::string> batch;  // empty: nothing is added
  };
  const std::vector<Case> cases = {
      {"cancelled", pal::ModalResponse::Cancel, {}, {}},
      {"an empty folder", pal::ModalResponse::OK, {pal::URL::fileURLWithPath(path("empty"))}, {}},
      {"a file and a folder",
       pal::ModalResponse::OK,
       {pal::URL::fileURLWithPath(path("e.idx")), pal::URL::fileURLWithPath(path("movies"))},
       {path("e.idx"), path("movies/a.srt"), path("movies/c.ass")}},
  };
  for (const Case& c : cases) {
    // The cases share one source, so batches left by an earlier case would spoil the count.
    source->addedBatches.clear();
    add.sendAction();
    ASSERT_EQ(backend->waitingCount(), 1u) << c.name;
    EXPECT_EQ(backend->requests().back().parent.lock(), parent) << "the sheet sits on the player window";
    ASSERT_TRUE(backend->respond(c.response, c.chosen)) << c.name;
    // Runs what the answer left on the main queue; checking before this could miss a batch still
    // on its way.
    drainMainQueue();
    if (c.batch.empty()) {
      // Cancelling and choosing an empty folder must cause no call at all, not a call with an
      // empty batch.
      EXPECT_TRUE(source->addedBatches.empty()) << c.name;
    } else {
      ASSERT_EQ(source->addedBatches.size(), 1u) << c.name;
      std::vector<std::string> batch = source->addedBatches[0];
      // Directory iteration has no guaranteed order, so the folder's entries are sorted before
      // comparing. Sorting starts at the second element so that the directly chosen e.idx must
      // really have arrived first.
      std::sort(batch.begin() + 1, batch.end());
      EXPECT_EQ(batch, c.batch) << c.name;
    }
  }
}

TEST_F(EffectsPanelAddSubtitle, FilesChosenAfterThePanelClosedAreStillAdded) {
  testsupport::writeFile(dir.path() / "late.srt", "1");
  auto source = std::make_shared<StoringDataSource>();
  pal::Weak<KVPPlayerSettingSubtitleSelectorCellViewController> weakCell;
  {
    // The page lives just for this block. After it the test holds the cell weakly, so the cell
    // survives only if the pending sheet owns it.
    auto page = subtitlePage(source);
    weakCell = page->subtitleSelectorCellViewController();
    page->subtitleSelectorCellViewController()->addButton()->sendAction();
  }
  EXPECT_FALSE(weakCell.expired()) << "the waiting sheet keeps the cell";
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(path("late.srt"))}));
  drainMainQueue();
  // The answer came after the page was gone, so the cell alone must have carried the file to the
  // source.
  ASSERT_EQ(source->addedBatches.size(), 1u);
  EXPECT_EQ(source->addedBatches[0], (std::vector<std::string>{path("late.srt")}));
}
