// On the real engine with generated media: an entry's state is written back at unload and restored at the
// next load through the main window's monitor, and media information and a PNG thumbnail are made for an
// entry.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowPlayerMonitor.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/FileUtils.h"
#include "pal/ui/PNGCodec.h"

namespace {

// Runs a complete player stack (view, player, controller, manager, monitor) on generated media and
// pumps the main run loop until the engine reaches an awaited state. State set on a controller
// moves to the playlist entry when the item is unloaded, from there to the stored index, and back
// through a restored playlist into a second stack. The monitor has to be registered before an item
// is loaded, or it would miss the load and unload it acts on. The stacks share only what outlives
// them, namely the preference storage and the playlist index.
struct EngineStack {
  EngineStack() {
    ZNPVortaPlayer::registerComponentClasses();
    view = std::make_shared<ZNPPlayerView>(pal::Rect{{0, 0}, {320, 240}});
    player = ZNPVortaPlayer::playerWithOutputObject(view);
    controller = ZNPPlayerController::controllerWithPlayer(player);
    manager = ZNPPlayerManager::managerWithPlayerController(controller);
    monitor = KVPMainWindowPlayerMonitor::monitorWithPlayerManager(manager, nullptr);
    monitor->registerPlayerControllerMonitor();
  }
  // Unloads while the monitor member is still alive, so the write-back happens inside the stack's
  // lifetime. The loop then runs until it has no more work, because members are destroyed only
  // after this body and queued tasks may still use them.
  ~EngineStack() {
    if (controller->currentPlayerItem()) {
      controller->loadPlayerItem(nullptr);
    }
    while (pal::RunLoop::main().runOnce()) {
    }
  }
  // The tests below wait for 3 once autoplay has started an entry, 4 after the pause action, and
  // at least 2 after a plain load.
  std::int64_t status() const {
    return controller->valueForPropertyKey(ZNPPlayerStatusPropertyKey).intValue();
  }

  // Each member is built from earlier ones, and reverse destruction releases the monitor first and
  // the view last.
  pal::Ref<ZNPPlayerView> view;
  pal::Ref<ZNPVortaPlayer> player;
  pal::Ref<ZNPPlayerController> controller;
  pal::Ref<ZNPPlayerManager> manager;
  pal::Ref<KVPMainWindowPlayerMonitor> monitor;
};

}  // namespace

TEST(EntryStateEngine, StateIsWrittenBackAtUnloadAndRestoredInANewStack) {
  // Set on the shared storage manager, so it holds for both stacks of this test.
  KVPPStorageManager::shared()->setPreferenceValue(true, KVPPreferencePlayerRecordEndDuration);
  const std::string media = vxtest::TestMedia::shared().mp4();
  {
    EngineStack stack;
    stack.manager->setAutoPlayAfterLoaded(true);
    PlayerManagerFile::openFiles(*stack.manager, {pal::URL::fileURLWithPath(media, false)});
    ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return stack.status() == 3; }));
    // 1.5 is the value followed from here on: set on the controller, found on the entry after
    // unload, on the restored entry, and finally on the second controller.
    PropertyConvenience::setPlayRate(*stack.controller, 1.5, nullptr);
    stack.controller->sendActionType(ZNPPlayerPauseActionType, nullptr);
    ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return stack.status() == 4; }));
    auto item = stack.manager->playlist()->allItems().at(0);
    // Loading null is the unload. The loop is not pumped before the next checks, so the entry and
    // the index file must be written within this call.
    stack.controller->loadPlayerItem(nullptr);
    EXPECT_DOUBLE_EQ(PlayAttributes::playRate(*item), 1.5);
    EXPECT_TRUE(pal::FileUtils::fileExists(*PlaylistStorage::indexFilePath()));
  }
  // Built after the first stack is gone, so the rate can't come from the earlier controller or
  // entry.
  EngineStack second;
  second.manager->setPlaylist(PlaylistStorage::restorePlaylist());
  auto items = second.manager->playlist()->allItems();
  ASSERT_EQ(items.size(), 1u);
  // Checked before loading, to tell a value lost in storage from one the load fails to apply.
  EXPECT_DOUBLE_EQ(PlayAttributes::playRate(*items[0]), 1.5);
  second.controller->loadPlayerItem(items[0]);
  ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return second.status() >= 2; }));
  EXPECT_DOUBLE_EQ(PropertyConvenience::playRate(*second.controller), 1.5);
}

TEST(EntryStateEngine, MediaInfoAndThumbnailAreMadeForAnEntry) {
  EngineStack stack;
  // Adding the file only makes a playlist entry. No item is loaded into the controller, so
  // information and thumbnail are made without playback.
  auto item = std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(PlaylistFile::addFile(
      *stack.manager->playlist(), pal::URL::fileURLWithPath(vxtest::TestMedia::shared().mp4(), false)));
  ASSERT_TRUE(item);
  PlaylistFile::loadMediaInfosForItem(*stack.manager->playlist(), item);
  // The request returns before its results are there, so the loop is pumped until the thumbnail
  // exists. Duration and image are read only after that.
  ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return item->isThumbnailImageExisted(); }));
  EXPECT_GT(item->mediaItem()->duration(), 1000);
  auto bytes = pal::FileUtils::readFile(*item->thumbnailImagePath());
  ASSERT_TRUE(bytes);
  auto image = pal::PNGCodec::decode(*bytes);
  ASSERT_TRUE(image);
  // Both sides grow by 2.5, which keeps the 4:3 shape: 160 becomes 400 and 120 becomes 300.
  EXPECT_EQ(image->width(), 400);
  EXPECT_EQ(image->height(), 300);  // 160 x 120 media
}

namespace {

// Counts the plays that began (play did-messages, which arrive on the engine's thread).
class PlayCounter : public ZNPPlayerMonitor {
 public:
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor&) override {
    if (message.actionType() == ZNPPlayerPlayActionType && message.aspect() == 1) {
      ++plays;
    }
  }
  // Atomic because the engine's thread increments it while the main thread reads it in the wait
  // condition.
  std::atomic<std::size_t> plays{0};
};

// Tells whether a play after the first `earlierPlays` runs near the top of the media.
struct PlayWatch {
  // Create the watch before opening or loading an entry, or the first play goes uncounted and the
  // `earlierPlays` numbers no longer fit.
  explicit PlayWatch(EngineStack& stack) : stack(stack) {
    stack.controller->addMonitor(counter, ZNPPlayerPlayPauseComponentKey);
  }
  // The count alone would accept a repeat resumed at its end, and the time alone would accept the
  // first play, so both are needed together with the playing status.
  bool playingNearTheTopAfter(std::size_t earlierPlays) const {
    return counter->plays > earlierPlays && stack.status() == 3 &&
           PropertyConvenience::currentTime(*stack.controller) < 1000;
  }
  EngineStack& stack;
  pal::Ref<PlayCounter> counter = std::make_shared<PlayCounter>();
};

}  // namespace

// A one-entry list in repeat-list mode: the write-back remembers the finished entry at its end, and the
// repeat loads it again from the top instead of leaving it waiting at its end.
TEST(EntryStateEngine, AFinishedEntryRepeatedPlaysAgainFromTheTop) {
  KVPPStorageManager::shared()->setPreferenceValue(true, KVPPreferencePlayerRecordEndDuration);
  EngineStack stack;
  PlayWatch watch(stack);
  stack.manager->setPlayMode(ZNPPlayModeRepeatList);
  stack.manager->setAutoPlayAfterLoaded(true);
  PlayerManagerFile::openFiles(*stack.manager,
                               {pal::URL::fileURLWithPath(vxtest::TestMedia::shared().mp4(), false)});
  auto item = stack.manager->playlist()->allItems().at(0);
  // Progress is read from the entry, not the controller, so passing 1500 shows that the write-back
  // has taken place.
  ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return PlayAttributes::progress(*item) > 1500; }));
  EXPECT_NEAR(PlayAttributes::progress(*item), item->mediaItem()->duration(), 1);
  // The first play makes the count 1, which is not above 1. Only the repeat, as the second play,
  // can satisfy this.
  ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return watch.playingNearTheTopAfter(1); }));
}

// Played to its end and saved there, the entry restored after a restart plays from the top.
TEST(EntryStateEngine, AnEntrySavedAtItsEndPlaysFromTheTopAfterARestart) {
  KVPPStorageManager::shared()->setPreferenceValue(true, KVPPreferencePlayerRecordEndDuration);
  double duration = 0;
  {
    EngineStack stack;
    // Keeps another play from following the finished entry, so its end position is what gets
    // stored.
    stack.manager->setAutoPlayNext(false);
    stack.manager->setAutoPlayAfterLoaded(true);
    PlayerManagerFile::openFiles(*stack.manager,
                                 {pal::URL::fileURLWithPath(vxtest::TestMedia::shared().mp4(), false)});
    auto item = stack.manager->playlist()->allItems().at(0);
    ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return PlayAttributes::progress(*item) > 1500; }));
    // Copied out because the entry belongs to the stack that ends with this block.
    duration = item->mediaItem()->duration();
  }
  EngineStack second;
  PlayWatch watch(second);
  second.manager->setAutoPlayAfterLoaded(true);
  second.manager->setPlaylist(PlaylistStorage::restorePlaylist());
  auto items = second.manager->playlist()->allItems();
  ASSERT_EQ(items.size(), 1u);
  // The end position did survive storage, so starting at the top below is a decision made at load
  // and not the result of lost progress.
  EXPECT_NEAR(PlayAttributes::progress(*items[0]), duration, 1);
  second.controller->loadPlayerItem(items[0]);
  ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return watch.playingNearTheTopAfter(0); }));
}
