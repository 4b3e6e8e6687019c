// The playlist grid over a scripted player: cells from the live playlist, now-playing and selection marks,
// playing by double click and by a cell's play button, drag reordering with the playlist's index rules,
// dropped media files, and the context menu's items and actions.

#include <gtest/gtest.h>

#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPMenuItemAppearance.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistItemView.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewContextMenuItemView.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewListViewController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/DraggingSession.h"
#include "pal/ui/PasteboardItem.h"
#include "pal/ui/Window.h"
#include "tests/support/TempDir.h"

namespace {

using pal::IndexSet;

using platformtest::drainMainQueue;

// Keeps the arguments of each clear request and removes nothing, so a test can check which
// playlist and window the grid handed over.
class Clearing : public KVPPlaylistClearing {
 public:
  void removeAllPlayerItemsWithConfirmSheetForWindow(ZNPPlaylist& playlist, pal::Window* window) override {
    calls.emplace_back(&playlist, window);
  }
  // Plain pointers that own nothing; the tests only compare their addresses.
  std::vector<std::pair<ZNPPlaylist*, pal::Window*>> calls;
};

// Gives each test a playlist of A to E, shown by a grid in a window. The player is scripted and
// time is manual, so clicks, drags and queued work run without real waiting.
class PlaylistGrid : public ::testing::Test {
 protected:
  PlaylistGrid() {
    // Two tests depend on this half second: dragCell advances the clock past it, and the double
    // click keeps its two presses within it.
    pal::Event::setDoubleClickInterval(0.5);
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      addEntry(name);
    }
    // The playlist is filled before the grid is made. Entries added later reach the grid only when
    // a test calls a reload or one of the list operations.
    grid = KVPPlaylistViewListViewController::initWithPlayerManager(stack.manager);
    window->contentView()->addSubview(grid->view());
    // Five cells need 5 * 154 + 4 * 6 = 794 points, so all of them fit into the width of 800
    // without scrolling.
    grid->view()->setFrame({0, 0, 800, 165});
    window->display();
  }

  // Writes a real file, because one menu test deletes it again to see the effect. Only the
  // playlist is changed; telling the grid is left to the caller.
  pal::Ref<ZNPPlayerItem> addEntry(const std::string& name) {
    const auto path = testsupport::writeFile(dir / (name + ".mp4"), "media");
    auto entry = KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(path.string()));
    stack.manager->playlist()->addPlayerItem(entry);
    return entry;
  }
  // Joins the one-letter titles, so "BCADE" says that A stands at index 2.
  std::string order() const {
    std::string names;
    for (const auto& item : stack.manager->playlist()->allItems()) {
      names += item->title();
    }
    return names;
  }
  // Null when there is no cell at the index or it is of another class. The pointer does not keep
  // the cell alive, so look it up again after anything that reloads the grid.
  KVPPlaylistItemView* cellAt(std::size_t index) const {
    return dynamic_cast<KVPPlaylistItemView*>(grid->matrixView()->cellViewAtIndex(index, false).get());
  }
  pal::Ref<ZNPPlayerItem> entryAt(std::size_t index) const {
    return stack.manager->playlist()->playerItemAtIndex(index);
  }
  // Searches by tag rather than by position: 0 plays, 1 deletes, 2 reveals the file and 3 clears
  // the list. An unknown tag gives null.
  pal::Ref<pal::MenuItem> menuItem(int tag) const {
    for (const auto& item : grid->contextMenu()->items()) {
      if (item->tag() == tag) {
        return item;
      }
    }
    return nullptr;
  }
  // Holds the mouse on the cell for the double-click interval, so the matrix view starts a drag of it,
  // and answers what a drop destination learns of that drag.
  pal::Ref<pal::DraggingInfo> dragCell(std::size_t index) {
    // Cells repeat every 160 points (154 wide plus a gap of 6). Index 3 gives x = 530, inside the
    // cell that spans 480 to 634.
    const auto at = grid->matrixView()->convertPointToView({index * 160.0 + 50, 50}, nullptr);
    // The button is pressed and not released, and each call uses a later event time than the one
    // before.
    window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, at, 0, ++eventTime, 1));
    // 600 ms is more than the 500 ms interval, so the hold is complete once the manual clock has
    // moved.
    clock.advance(std::chrono::milliseconds(600));
    auto session = pal::DraggingSession::lastSession();
    // A missing or ended session means that this press started no drag. Callers assert on the null
    // before they use the result.
    if (!session || session->isEnded()) {
      return nullptr;
    }
    // The answer is made from a reference to the session, so the fixture holds the session until
    // the test is over.
    sessions.push_back(session);
    return pal::DraggingInfo::makeForSession(*session);
  }
  // Hands the message straight to the grid on the calling thread, with a sender that carries the
  // media loader's key. The caller thus chooses both the thread and the moment. Aspect 0 is the
  // notice the grid acts on.
  void sendLoaderMessage(const char* actionType, unsigned aspect) {
    auto message = ZNPPlayerActionMessage::messageWithPlayerScheme("test", actionType, aspect);
    platformtest::KeyedActor actor(ZNPPlayerMediaLoaderComponentKey);
    grid->receiveActionMessage(*message, actor);
  }

  double eventTime = 1;
  std::vector<pal::Ref<pal::DraggingSession>> sessions;
  pal::ManualClock clock;
  // Declared after the clock it refers to and before the stack, window and grid: those are built
  // while the manual clock is in force, and the scope ends before the clock is destroyed.
  pal::Clock::Scope scope{clock};
  testsupport::TempDir dir;
  platformtest::ScriptedStack stack;
  pal::Ref<pal::Window> window = pal::Window::make({800, 300});
  // Declared last, so this reference is released before the window, the stack and the folder go.
  pal::Ref<KVPPlaylistViewListViewController> grid;
};

TEST_F(PlaylistGrid, CellsComeFromTheLivePlaylistWithTheGridGeometry) {
  auto* matrix = grid->matrixView();
  EXPECT_EQ(matrix->cellViewSize(), (pal::Size{154, 165}));
  EXPECT_EQ(matrix->cellViewSpacing(), (pal::Size{6, 0}));
  EXPECT_EQ(grid->numberOfItemsInMatrixView(*matrix), 5u);
  ASSERT_NE(cellAt(1), nullptr);
  EXPECT_EQ(cellAt(1)->viewModel()->playerItem(), entryAt(1));
  EXPECT_EQ(cellAt(1)->identifier(), "cell");
  EXPECT_EQ(cellAt(1)->frame(), (pal::Rect{160, 0, 154, 165}));
  // Valid indexes end at 4; an index equal to the count yields null instead of a cell.
  EXPECT_EQ(grid->viewAtIndex(*matrix, 5), nullptr);
  EXPECT_EQ(grid->registeredDraggedTypes(),
            (std::vector<std::string>{pal::kPasteboardTypeFileNames, KVPPlaylistItemPasteboardType}));
  // The grid reports this optional operation as not provided. The drops in these tests all go
  // above an index, not onto a cell.
  EXPECT_FALSE(grid->respondsTo(MZRMatrixViewDataSource::Operation::IsCellAtIndexCanDropOn));
}

TEST_F(PlaylistGrid, ADoubleClickThroughTheWindowLoadsThatEntry) {
  // x = 200 lies in the second cell, which spans 160 to 314.
  const auto at = grid->matrixView()->convertPointToView({200, 50}, nullptr);
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, at, 0, 1.0, 1));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, at, 0, 1.05, 1));
  // The second press has click count 2 and comes 0.1 s after the first, well within the interval.
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, at, 0, 1.1, 2));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, at, 0, 1.15, 2));
  // Nothing is drained here: a double click loads at once, while the play button and the menu wait
  // for the main queue.
  EXPECT_EQ(stack.controller->currentPlayerItem(), entryAt(1));
  EXPECT_TRUE(cellAt(1)->viewModel()->isSelected());
  EXPECT_FALSE(cellAt(0)->viewModel()->isSelected());
}

TEST_F(PlaylistGrid, ACellsPlayButtonLoadsItsEntryOnTheMainQueue) {
  auto* cell = cellAt(2);
  const auto& button = cell->playButton();
  // The test attaches the button itself, so the result does not depend on the cell showing it at
  // that moment.
  cell->addSubview(button);
  EXPECT_TRUE(button->sendAction());
  EXPECT_EQ(stack.controller->currentPlayerItem(), nullptr);  // deferred
  drainMainQueue();
  EXPECT_EQ(stack.controller->currentPlayerItem(), entryAt(2));
}

TEST_F(PlaylistGrid, LoadAndUnloadNoticesMoveTheNowPlayingMarkAlsoFromTheEngineThread) {
  // Loading makes the entry current but does not mark its cell. The mark appears only with the
  // loader message of aspect 0 below.
  stack.controller->loadPlayerItem(entryAt(3));
  sendLoaderMessage(ZNPPlayerLoadMediaActionType, 1);  // the did-notice is ignored
  EXPECT_FALSE(cellAt(3)->viewModel()->isPlaying());
  sendLoaderMessage(ZNPPlayerLoadMediaActionType, 0);
  EXPECT_TRUE(cellAt(3)->viewModel()->isPlaying());
  EXPECT_FALSE(cellAt(0)->viewModel()->isPlaying());

  // The automatic next entry is loaded on the engine's thread.
  stack.controller->loadPlayerItem(entryAt(0));
  std::thread engine([&] { sendLoaderMessage(ZNPPlayerLoadMediaActionType, 0); });
  // After the join the message has surely been delivered, so an unchanged mark can only mean that
  // the refresh is still queued.
  engine.join();
  EXPECT_TRUE(cellAt(3)->viewModel()->isPlaying());  // not yet: the refresh waits for the main thread
  drainMainQueue();
  EXPECT_TRUE(cellAt(0)->viewModel()->isPlaying());
  EXPECT_FALSE(cellAt(3)->viewModel()->isPlaying());

  // Sent on the main thread, so the mark goes without a drain. The controller itself was not told
  // to unload and still has entry 0 as current, which is why a cell requested afterwards is marked
  // as playing.
  sendLoaderMessage(ZNPPlayerUnloadMediaActionType, 0);
  EXPECT_FALSE(cellAt(0)->viewModel()->isPlaying());
  // A cell supplied later gets the current state.
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPPlaylistItemView>(grid->viewAtIndex(*grid->matrixView(), 0))
                  ->viewModel()
                  ->isPlaying());
}

TEST_F(PlaylistGrid, SelectionNoticesSetAndClearTheSelectedFlags) {
  grid->matrixView()->setSelectedCellIndexs(IndexSet({2}));
  EXPECT_TRUE(cellAt(2)->viewModel()->isSelected());
  // No value means no selection, and it has to clear the flag that index 2 was just given.
  grid->matrixView()->setSelectedCellIndexs(std::nullopt);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(cellAt(i)->viewModel()->isSelected()) << i;
  }
}

TEST_F(PlaylistGrid, DraggingACellReordersByTheDropIndex) {
  // The drop index counts positions in the list before the move. Moving A from 0 to 3 puts it in
  // front of D, and since its own removal shifts the others, it ends at index 2: BCADE.
  struct Case {
    std::size_t from;
    std::size_t drop;
    // What acceptDrop returns, which is not the same as a changed order: 2 to 3 is accepted and
    // still leaves ABCDE.
    bool accepted;
    const char* order;
  };
  const Case cases[] = {
      {0, 3, true, "BCADE"},   // left half of D
      {0, 5, true, "BCDEA"},   // right half of E: the end
      {2, 2, false, "ABCDE"},  // its own left half
      {2, 3, true, "ABCDE"},   // its own right half: unchanged, but taken
      {4, 0, true, "EABCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.drop));
    // Back to A..E.
    auto list = stack.manager->playlist();
    // Sends each title to the end in alphabetical order, which sorts any starting order. BCADE
    // becomes BCDEA, CDEAB, DEABC, EABCD and finally ABCDE.
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      for (std::size_t i = 0; i < list->count(); ++i) {
        if (list->playerItemAtIndex(i)->title() == name) {
          list->movePlayerItemsAtIndexes(IndexSet(i), list->count());
          // The move has shifted the indexes, so the search stops here and starts afresh for the
          // next title.
          break;
        }
      }
    }
    ASSERT_EQ(order(), "ABCDE");
    // The grid reloads only after its own moves; the owner reloads it after a change made elsewhere.
    grid->matrixView()->reloadData();
    const auto shownBefore = cellAt(0)->viewModel();
    auto internal = dragCell(c.from);
    ASSERT_NE(internal, nullptr);
    // Validation answers move for every case, even for 2 to 2; it is acceptDrop that refuses an
    // entry dropped at its own index.
    EXPECT_EQ(grid->validateDrop(*grid->matrixView(), *internal, c.drop, pal::TableViewDropOperation::Above),
              pal::DragOperationMove);
    EXPECT_EQ(grid->acceptDrop(*grid->matrixView(), *internal, c.drop, pal::TableViewDropOperation::Above),
              c.accepted);
    EXPECT_EQ(order(), c.order);
    // An accepted drop reloads the grid (fresh models), a refused one leaves it alone.
    EXPECT_EQ(cellAt(0)->viewModel() != shownBefore, c.accepted);
    EXPECT_EQ(cellAt(0)->viewModel()->playerItem()->title(), std::string(1, c.order[0]));
  }
}

TEST_F(PlaylistGrid, PasteboardItemsCarryTheIndexAndStaleIndexesAreNoSource) {
  // The source index travels as decimal text. Index 5 equals the count, so it names no entry and
  // gets no writer.
  auto writer = grid->pasteboardWriterForCell(*grid->matrixView(), 3);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->propertyListForType(KVPPlaylistItemPasteboardType)->stringValue(), "3");
  EXPECT_EQ(grid->pasteboardWriterForCell(*grid->matrixView(), 5), nullptr);

  // Items naming 9 and -2 name no entry and are skipped; the first usable one (1) moves.
  auto info = dragCell(1);
  ASSERT_NE(info, nullptr);
  const auto& pasteboard = info->draggingPasteboard();
  // The drag is a real one from the grid, but what it wrote is replaced, leaving just the three
  // texts below on the pasteboard.
  pasteboard->clearContents();
  // writeObjects is given plain pointers, so this vector keeps the items alive during the call.
  std::vector<pal::Ref<pal::PasteboardItem>> items;
  for (const char* text : {"9", "-2", "1"}) {
    items.push_back(pal::PasteboardItem::make());
    items.back()->setString(text, KVPPlaylistItemPasteboardType);
  }
  pasteboard->writeObjects({items[0].get(), items[1].get(), items[2].get()});
  // B leaves index 1 and goes to position 5, the end of the list, giving ACDEB.
  EXPECT_TRUE(grid->acceptDrop(*grid->matrixView(), *info, 5, pal::TableViewDropOperation::Above));
  EXPECT_EQ(order(), "ACDEB");
}

TEST_F(PlaylistGrid, DroppedMediaFilesAreInsertedAtTheDropWithoutDuplicates) {
  const auto existing = entryAt(1)->mediaItem()->filePath().value();
  // The upper-case extension is deliberate input: it must be accepted just like a lower-case one.
  const auto fresh = testsupport::writeFile(dir / "F.MKV", "media").string();
  const auto other = testsupport::writeFile(dir / "G.mp4", "media").string();
  // The cases share one playlist and build on each other, so each order includes what earlier
  // cases inserted. Changing their sequence changes the expected values.
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::size_t dropAt;
    unsigned validation;
    bool accepted;
    const char* order;
  };
  const Case cases[] = {
      {"one new among present ones",
       {existing, fresh, entryAt(0)->mediaItem()->filePath().value()},
       2,
       1,
       true,
       "ABFCDE"},
      {"all present already", {existing}, 2, 1, true, "ABFCDE"},
      {"undeclared extensions and a folder",
       {(dir / "notes.txt").string(), dir.path().string()},
       2,
       0,
       false,
       "ABFCDE"},
      // The last position the grid proposes is the count: the right half of the last cell.
      {"a second new file at the end", {other}, 6, 1, true, "ABFCDEG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pasteboard = pal::Pasteboard::make();
    pasteboard->setFileNames(c.paths);
    // Made from a bare pasteboard and not from a grid session, so the drop is handled as files
    // from outside.
    auto info = pal::DraggingInfo::make(pasteboard, pal::DragOperationCopy);
    EXPECT_EQ(grid->validateDrop(*grid->matrixView(), *info, c.dropAt, pal::TableViewDropOperation::Above),
              c.validation);
    // In the first case B and A are already listed, so only F goes in at 2: ABFCDE. If all files
    // are present the drop is still accepted, but nothing is added.
    EXPECT_EQ(grid->acceptDrop(*grid->matrixView(), *info, c.dropAt, pal::TableViewDropOperation::Above),
              c.accepted);
    EXPECT_EQ(order(), c.order);
  }
  EXPECT_EQ(stack.player->actions(ZNPPlayerLoadMediaActionType).size(), 0u);  // a drop starts no playback
}

TEST_F(PlaylistGrid, MenuShowsOnlyClearWithoutASelection) {
  struct Case {
    const char* name;
    std::optional<IndexSet> selection;
    bool removeFileOfSelected;
    std::vector<bool> shown;  // by tag
    bool revealEnabled;
  };
  const Case cases[] = {
      // Validation sets the reveal item's enabled state whether it is hidden or not.
      {"nothing selected", std::nullopt, false, {false, false, false, true}, false},
      {"an entry selected", IndexSet({1}), false, {true, true, true, true}, true},
      {"its file is gone", IndexSet({1}), true, {true, true, true, true}, false},
  };
  // The last case deletes a file that is not restored, so a case that needs entry 1 on disk has to
  // come before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid->matrixView()->setSelectedCellIndexs(c.selection);
    if (c.removeFileOfSelected) {
      // Only the file goes; the entry stays in the list and selected. All items therefore remain
      // visible and just the reveal item is disabled.
      std::filesystem::remove(entryAt(1)->mediaItem()->filePath().value());
    }
    // Visibility and row views are brought up to date here, so the selection and the file must be
    // in their final state before this call.
    grid->menuWillOpen(*grid->contextMenu());
    for (int tag = 0; tag < 4; ++tag) {
      auto item = menuItem(tag);
      EXPECT_EQ(!KVPMenuItemAppearance::isHidden(*item), c.shown[tag]) << tag;
      // The return value follows visibility, not the enabled state: with the file gone, tag 2
      // still validates as true while the item is disabled. Validation also runs before the
      // enabled states are read below.
      EXPECT_EQ(grid->validateMenuItem(item), c.shown[tag]) << tag;
      auto view =
          std::dynamic_pointer_cast<KVPPlaylistViewContextMenuItemView>(KVPMenuAdditions::view(*item));
      EXPECT_EQ(view != nullptr, c.shown[tag]) << tag;
      if (view) {
        EXPECT_EQ(view->frame(), (pal::Rect{0, 0, 200, 36}));
        EXPECT_EQ(view->title(), item->title());
        EXPECT_EQ(view->enable(), item->isEnabled());
      }
    }
    EXPECT_EQ(menuItem(KVPPlaylistViewListViewController::ShowInFinderTag)->isEnabled(), c.revealEnabled);
  }
  EXPECT_EQ(menuItem(0)->title(), "Play");
  EXPECT_EQ(menuItem(2)->title(), "Show in Folder");
}

TEST_F(PlaylistGrid, HighlightingAnItemUnhighlightsTheOthers) {
  grid->matrixView()->setSelectedCellIndexs(IndexSet({0}));
  // Needs the selection made above. Without one, only the clear item would have a row view and the
  // loop would stop at its null check.
  grid->menuWillOpen(*grid->contextMenu());
  grid->willHighlightItem(*grid->contextMenu(), menuItem(1));
  // The highlighted row takes the highlight colour as background; the others none.
  for (int tag = 0; tag < 4; ++tag) {
    auto view = KVPMenuAdditions::view(*menuItem(tag));
    ASSERT_NE(view, nullptr);
    const auto background = view->layer()->backgroundColor();
    // A missing background and a fully transparent one both count as not highlighted.
    const bool highlighted = background && background->alpha > 0;
    EXPECT_EQ(highlighted, tag == 1) << tag;
  }
}

TEST_F(PlaylistGrid, PlayMenuLoadsTheSelectedEntryUnlessItLeftTheList) {
  grid->matrixView()->setSelectedCellIndexs(IndexSet({3}));
  menuItem(0)->performAction();
  EXPECT_EQ(stack.controller->currentPlayerItem(), nullptr);
  drainMainQueue();
  EXPECT_EQ(stack.controller->currentPlayerItem(), entryAt(3));

  stack.controller->loadPlayerItem(nullptr);
  menuItem(0)->performAction();
  // Removes C, D and E between the click and the queued load. The load must find that its entry
  // has left the list and do nothing.
  stack.manager->playlist()->removePlayerItemsAtIndexes(IndexSet(pal::Range{2, 3}));  // index 3 is gone now
  drainMainQueue();
  EXPECT_EQ(stack.controller->currentPlayerItem(), nullptr);
}

TEST_F(PlaylistGrid, DeletingThePlayingEntryUnloadsItFirst) {
  // Held by reference, since index 2 names D once the entry has been deleted.
  const auto playing = entryAt(2);
  stack.controller->loadPlayerItem(playing);
  // Drops the actions recorded while loading, so the count at the end covers the deletion alone.
  stack.player->clearActions();
  grid->matrixView()->setSelectedCellIndexs(IndexSet({2}));
  menuItem(1)->performAction();
  drainMainQueue();
  EXPECT_EQ(stack.controller->currentPlayerItem(), nullptr);
  EXPECT_EQ(order(), "ABDE");
  EXPECT_EQ(stack.player->actions(ZNPPlayerUnloadMediaActionType).size(), 1u);
}

TEST_F(PlaylistGrid, DeletingLeavesOutSelectedIndexesBeyondTheList) {
  // Index 7 has no entry and is left out, while B at index 1 is still removed.
  grid->matrixView()->setSelectedCellIndexs(IndexSet({1, 7}));
  menuItem(1)->performAction();
  drainMainQueue();
  EXPECT_EQ(order(), "ACDE");
  // Here no selected index is in the list, so the action has nothing to remove.
  grid->matrixView()->setSelectedCellIndexs(IndexSet({9}));
  menuItem(1)->performAction();
  drainMainQueue();
  EXPECT_EQ(order(), "ACDE");
}

TEST_F(PlaylistGrid, ShowInFinderRevealsEverySelectedEntryInTheList) {
  std::vector<std::pair<std::string, std::string>> revealed;
  // The callback writes to a local of this test, so it must not be called after the test has
  // returned.
  grid->setFileRevealer(
      [&](const std::string& path, const std::string& root) { revealed.emplace_back(path, root); });
  grid->matrixView()->setSelectedCellIndexs(IndexSet({1, 8}));
  // Revealing happens within the call, without a drain, unlike the other three menu actions.
  menuItem(2)->performAction();
  // Two indexes are selected but 8 names no entry, which leaves a single call.
  ASSERT_EQ(revealed.size(), 1u);
  EXPECT_EQ(revealed[0].first, entryAt(1)->mediaItem()->filePath().value());
  EXPECT_EQ(revealed[0].second, "");
}

TEST_F(PlaylistGrid, ClearAsksTheShellWithTheGridsWindow) {
  auto clearing = std::make_shared<Clearing>();
  grid->setPlaylistClearing(clearing);
  menuItem(3)->performAction();
  // The request is queued, so nothing has been asked for until the main queue runs.
  EXPECT_TRUE(clearing->calls.empty());
  drainMainQueue();
  ASSERT_EQ(clearing->calls.size(), 1u);
  EXPECT_EQ(clearing->calls[0].first, stack.manager->playlist().get());
  EXPECT_EQ(clearing->calls[0].second, window.get());
}

TEST_F(PlaylistGrid, ANewManagerBringsItsPlaylistDropsAndLoaderNotices) {
  platformtest::ScriptedStack second;
  // No such file is created here; an entry can be made and listed from its path alone.
  auto entry = KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/media/Z.mp4"));
  second.manager->playlist()->addPlayerItem(entry);
  grid->setPlayerManager(second.manager);
  EXPECT_EQ(grid->playlist(), second.manager->playlist());
  // The dragging helper has a playlist of its own to report, which must change together with the
  // grid's; otherwise drops would go to the former list.
  EXPECT_EQ(grid->draggingHelper()->playlist(), second.manager->playlist());
  EXPECT_EQ(grid->numberOfItemsInMatrixView(*grid->matrixView()), 1u);
  EXPECT_EQ(cellAt(0)->viewModel()->playerItem(), entry);
  // The former playlist had a cell here. It is gone without the test calling for a reload.
  EXPECT_EQ(cellAt(1), nullptr);
}

TEST_F(PlaylistGrid, ListOperationsResizeTheGridAfterPlaylistChanges) {
  auto* matrix = grid->matrixView();
  addEntry("F");
  // The playlist changes first and the grid is told afterwards, here by the number of new entries.
  grid->addItems(1);
  // n cells have n - 1 gaps, so six cells are 924 + 30 = 954 points wide.
  EXPECT_EQ(matrix->frame().size.width, 6 * 154 + 5 * 6);
  stack.manager->playlist()->removePlayerItemsAtIndexes(IndexSet({0, 1}));
  // Takes the indexes as they were before the removal. Four entries remain, which gives 616 + 18 =
  // 634 points.
  grid->removeItemsAtIndexes(IndexSet({0, 1}));
  EXPECT_EQ(matrix->frame().size.width, 4 * 154 + 3 * 6);
}

}  // namespace
