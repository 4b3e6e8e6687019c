// Clearing the playlist after the user's answer in the confirm sheet, over a scripted player: what the sheet
// asks, pausing and resuming around it, unloading before removing on "OK", and the playlist screens using
// it unless told otherwise.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlayerPlaylistViewController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistClearController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/Window.h"

namespace {

using platformtest::drainMainQueue;

// Notes, at each removal, whether the player still had a current entry.
class RemovalWatcher : public ZNPPlaylistDelegate {
 public:
  // Takes the controller because didRemove is told only the list and the entries, and has to ask
  // elsewhere whether one is still loaded.
  explicit RemovalWatcher(pal::Ref<ZNPPlayerController> controller) : controller_(std::move(controller)) {}
  void didAdd(ZNPPlaylist&, const std::vector<pal::Ref<ZNPPlayerItem>>&, const pal::IndexSet&) override {}
  void didRemove(ZNPPlaylist&,
                 const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                 const pal::IndexSet&) override {
    // The question is asked during the notice itself. Afterwards the list is empty and nothing is
    // loaded in either order, so this is the only moment that shows whether unloading came before
    // removing.
    removals.push_back({items.size(), controller_->currentPlayerItem() != nullptr});
  }
  void didMove(ZNPPlaylist&, const pal::IndexSet&, std::int64_t) override {}
  struct Removal {
    std::size_t count;
    bool entryStillLoaded;
  };
  std::vector<Removal> removals;

 private:
  pal::Ref<ZNPPlayerController> controller_;
};

class PlaylistClear : public ::testing::Test {
 protected:
  PlaylistClear() {
    // The presenter is set for the whole class, not for one controller. This one shows nothing: it
    // notes the request and keeps the handler, so the sheet counts as open until the test calls
    // answer.
    KVPPlaylistClearController::setPresenter([this](pal::Window* over,
                                                    const KVPPlaylistClearController::AlertContent& content,
                                                    KVPPlaylistClearController::CompletionHandler handler) {
      sheets.push_back({over, content});
      answer = std::move(handler);
    });
    for (const char* name : {"/m/a.mp4", "/m/b.mp4"}) {
      playlist()->addPlayerItem(
          KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(name)));
    }
    // Load first, then register the watcher and clear the actions, so that the load made here does
    // not count in a test.
    stack.controller->loadPlayerItem(playlist()->playerItemAtIndex(0));
    playlist()->addDelegate(watcher);
    stack.player->clearActions();
  }
  // The presenter captures this fixture by pointer and must not outlive it.
  ~PlaylistClear() override { KVPPlaylistClearController::setPresenter(nullptr); }

  pal::Ref<ZNPPlaylist> playlist() const { return stack.manager->playlist(); }
  std::size_t count(const char* type) const { return stack.player->actions(type).size(); }

  struct Sheet {
    pal::Window* window;
    KVPPlaylistClearController::AlertContent content;
  };
  // Has to stay above watcher, whose initialiser reads stack.controller; members are constructed
  // in the order of declaration.
  platformtest::ScriptedStack stack;
  std::shared_ptr<RemovalWatcher> watcher = std::make_shared<RemovalWatcher>(stack.controller);
  std::vector<Sheet> sheets;
  KVPPlaylistClearController::CompletionHandler answer;
};

TEST_F(PlaylistClear, OkPausesAsksThenUnloadsAndRemovesEveryEntryOnALaterTurn) {
  // The player must be running for the request to pause it; the cases below show that a paused
  // player gets no pause action.
  stack.player->setProperty(ZNPPlayerIsPausedPropertyKey, false);
  auto window = pal::Window::make({400, 300});
  KVPPlaylistClearController::shared()->removeAllPlayerItemsWithConfirmSheetForWindow(*playlist(),
                                                                                      window.get());

  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].window, window.get());
  EXPECT_EQ(sheets[0].content.style, 0);
  const auto bundle = pal::Bundle::mainBundle();
  EXPECT_EQ(sheets[0].content.messageText,
            bundle->localizedString("Are you sure to clear all the files in the list?", "", ""));
  EXPECT_EQ(sheets[0].content.messageText, "Are you sure to clear all the files in the list?");
  EXPECT_EQ(sheets[0].content.buttonTitles, (std::vector<std::string>{"OK", "Cancel"}));
  const auto pauses = stack.player->actions(ZNPPlayerPauseActionType);
  ASSERT_EQ(pauses.size(), 1u);
  // The pause action names the playlist as its source, not the window or the clear controller.
  EXPECT_EQ(pauses[0].source, playlist());
  EXPECT_EQ(playlist()->count(), 2u) << "nothing changes before the answer";

  answer(KVPPlaylistClearController::kFirstButtonResponse);
  EXPECT_EQ(playlist()->count(), 2u) << "the removal waits for the main queue";
  drainMainQueue();
  EXPECT_EQ(playlist()->count(), 0u);
  EXPECT_FALSE(stack.controller->currentPlayerItem());
  // Both entries go in a single removal with one notice, rather than one at a time.
  ASSERT_EQ(watcher->removals.size(), 1u);
  EXPECT_EQ(watcher->removals[0].count, 2u);
  EXPECT_FALSE(watcher->removals[0].entryStillLoaded) << "unloaded before the entries went";
  // Playback is not resumed after "OK", since the entry that was paused is gone.
  EXPECT_EQ(count(ZNPPlayerPlayActionType), 0u);
}

TEST_F(PlaylistClear, AnyOtherAnswerKeepsTheListAndResumesOnlyWhatItPaused) {
  struct Case {
    bool paused;
    long response;
    std::size_t pauses;
    std::size_t plays;
  } cases[] = {
      {false, KVPPlaylistClearController::kFirstButtonResponse + 1, 1, 1},  // Cancel while playing
      {false, 0, 1, 1},                                                     // dismissed while playing
      {true, KVPPlaylistClearController::kFirstButtonResponse + 1, 0, 0},   // Cancel while paused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paused << " " << c.response);
    // The scripted player collects actions across the loop, so the counts hold for one case only
    // after this.
    stack.player->clearActions();
    stack.player->setProperty(ZNPPlayerIsPausedPropertyKey, c.paused);
    // A null window is accepted: the presenter is still called and the answer handled in the same
    // way.
    KVPPlaylistClearController::shared()->removeAllPlayerItemsWithConfirmSheetForWindow(*playlist(), nullptr);
    ASSERT_TRUE(answer);
    answer(c.response);
    drainMainQueue();
    EXPECT_EQ(playlist()->count(), 2u);
    EXPECT_TRUE(stack.controller->currentPlayerItem());
    // Pauses and plays match in each row. A player that was already paused gets neither, so
    // cancelling does not start something the user had stopped.
    EXPECT_EQ(count(ZNPPlayerPauseActionType), c.pauses);
    EXPECT_EQ(count(ZNPPlayerPlayActionType), c.plays);
  }
  EXPECT_TRUE(watcher->removals.empty());
}

TEST_F(PlaylistClear, WithoutAHostToAskNothingIsClearedAndPlaybackGoesOn) {
  // With no presenter there is nobody to answer, so the request must be treated like a refusal.
  KVPPlaylistClearController::setPresenter(nullptr);
  stack.player->setProperty(ZNPPlayerIsPausedPropertyKey, false);
  KVPPlaylistClearController::shared()->removeAllPlayerItemsWithConfirmSheetForWindow(*playlist(), nullptr);
  drainMainQueue();
  EXPECT_EQ(playlist()->count(), 2u);
  EXPECT_EQ(count(ZNPPlayerPauseActionType), 1u);
  // The pause comes before the question, so it has to be taken back here; otherwise playback would
  // stay stopped with no sheet on screen.
  EXPECT_EQ(count(ZNPPlayerPlayActionType), 1u);
}

TEST_F(PlaylistClear, AnOkAfterThePlaylistWentUnloadsNothing) {
  auto other = std::make_shared<ZNPPlaylist>();
  // Shares the manager with the fixture's list. An unload issued for this list would therefore hit
  // the entry loaded from the other one, which is what the last checks look for.
  other->setPlayerManager(stack.manager);
  other->addPlayerItem(
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/m/c.mp4")));
  KVPPlaylistClearController::shared()->removeAllPlayerItemsWithConfirmSheetForWindow(*other, nullptr);
  ASSERT_TRUE(answer);
  std::weak_ptr<ZNPPlaylist> gone = other;
  // Drops the only strong reference the test has while the sheet is still open.
  other.reset();
  ASSERT_TRUE(gone.expired()) << "the open sheet does not keep the list";
  // The handler can run after its list has gone; it must notice that and leave the player alone.
  answer(KVPPlaylistClearController::kFirstButtonResponse);
  drainMainQueue();
  EXPECT_TRUE(stack.controller->currentPlayerItem());
  EXPECT_EQ(playlist()->count(), 2u);
}

TEST_F(PlaylistClear, ThePlaylistPageAndThePlayerPanelAskThroughIt) {
  auto window = pal::Window::make({980, 552});
  auto page = KVPPlaylistViewController::initWithPlayerManager(stack.manager);
  // The page's view has to be in a window, as the sheet is expected over exactly this one.
  window->setContentView(page->view());
  auto item = pal::MenuItem::make("clear");
  page->listViewController()->clickClearMenuItem(*item);
  // The sheet is looked for only after the main queue has run, so the request need not be made
  // within the click.
  drainMainQueue();
  ASSERT_EQ(sheets.size(), 1u) << "the page's grid";
  EXPECT_EQ(sheets[0].window, window.get());

  auto panel = KVPPlayerPlaylistViewController::initWithPlayerManager(stack.manager);
  // Asks for the view before the click, since the panel is in no window that would have done so.
  panel->view();
  panel->clickClearMenuItem();
  drainMainQueue();
  EXPECT_EQ(sheets.size(), 2u) << "the player's side panel";
}

}  // namespace
