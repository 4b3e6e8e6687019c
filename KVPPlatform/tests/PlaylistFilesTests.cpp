// Opening files into the playlist (no duplicates, clear-on-open), the write-back of an entry's state by
// player status, restoring it into the player, and the playlist archive on disk, over a scripted player.

#include <gtest/gtest.h>

#include <filesystem>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"
#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowPlayerMonitor.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/foundation/FileUtils.h"
#include "pal/system/StandardFolders.h"
#include "tests/support/TempDir.h"

using platformtest::KeyedActor;
using platformtest::RestoredPreference;
using platformtest::ScriptedStack;

namespace {

// Covers the way of a file through the playlist: opening it, loading its entry into a scripted
// player, writing the player's state back into the entry, archiving the list and restoring it.
// ScriptedStack supplies manager, controller and player; the player's properties are set by hand
// and the actions it receives are recorded, so a test checks the messages sent and not real
// playback. Preferences and the index file are shared by the tests in a process. A test that
// depends on one of them therefore sets or removes it first.
pal::URL fileURL(const std::string& path) {
  return pal::URL::fileURLWithPath(path, false);
}

// Gives the paths in list order, so one comparison covers content, order and duplicates.
std::vector<std::string> paths(const ZNPPlaylist& playlist) {
  std::vector<std::string> out;
  for (const auto& item : playlist.allItems()) {
    out.push_back(item->mediaItem()->URL()->path());
  }
  return out;
}

// Counts notices and entries separately: three files added in one go give adds 1 and added 3.
struct CountingDelegate : ZNPPlaylistDelegate {
  void didAdd(ZNPPlaylist&,
              const std::vector<pal::Ref<ZNPPlayerItem>>& items,
              const pal::IndexSet&) override {
    ++adds;
    added += items.size();
  }
  int adds = 0;
  std::size_t added = 0;
};

// Writes to the shared storage, so the value outlasts the test that set it.
void setPreference(const char* key, pal::Value value) {
  KVPPStorageManager::shared()->setPreferenceValue(std::move(value), key);
}

// The media item the last load action carried.
pal::Ref<pal::Object> lastLoaded(const ScriptedStack& stack) {
  auto loads = stack.player->actions(ZNPPlayerLoadMediaActionType);
  // Null when nothing was loaded, so comparing with an expected media item fails instead of
  // reading an empty list.
  return loads.empty() ? nullptr : loads.back().payload.asObject();
}

}  // namespace

TEST(PlaylistFiles, AStandardisedPathAlreadyPresentYieldsTheExistingEntry) {
  ZNPPlaylist playlist;
  auto delegate = std::make_shared<CountingDelegate>();
  auto first = PlaylistFile::addFiles(playlist, {fileURL("/m/./a.mp4")});
  // Registered after the first insertion, so any notice counted belongs to the second call.
  playlist.addDelegate(delegate);
  auto again = PlaylistFile::addFiles(playlist, {fileURL("/m/a.mp4")});
  ASSERT_EQ(again.size(), 1u);
  // The caller gets the entry already in the list, the same object, although nothing was added. It
  // can go on to load the result without caring whether the file was new.
  EXPECT_EQ(again[0], first[0]);
  EXPECT_EQ(playlist.count(), 1u);
  EXPECT_EQ(delegate->adds, 0);
}

TEST(PlaylistFiles, DuplicatesWithinOneCallAreAllInsertedAsOneRun) {
  ZNPPlaylist playlist;
  auto delegate = std::make_shared<CountingDelegate>();
  playlist.addDelegate(delegate);
  // Files are compared with what the list held before the call, not with each other, so the second
  // a.mp4 gets an entry of its own.
  auto result =
      PlaylistFile::addFiles(playlist, {fileURL("/m/a.mp4"), fileURL("/m/b.mp4"), fileURL("/m/a.mp4")});
  EXPECT_EQ(result.size(), 3u);
  EXPECT_EQ(paths(playlist), (std::vector<std::string>{"/m/a.mp4", "/m/b.mp4", "/m/a.mp4"}));
  EXPECT_EQ(delegate->adds, 1);
  EXPECT_EQ(delegate->added, 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(result[0]));
}

TEST(PlaylistFiles, InsertAtAnIndexAndRefusals) {
  testsupport::TempDir dir;
  ZNPPlaylist playlist;
  PlaylistFile::addFiles(playlist, {fileURL("/m/p.mp4"), fileURL("/m/q.mp4")});
  // Index 1 puts the files between p and q, and they keep the order in which they were given.
  auto result = PlaylistFile::insertFiles(playlist, {fileURL("/m/x.mp4"), fileURL("/m/y.mp4")}, 1);
  EXPECT_EQ(result.size(), 2u);
  EXPECT_EQ(paths(playlist), (std::vector<std::string>{"/m/p.mp4", "/m/x.mp4", "/m/y.mp4", "/m/q.mp4"}));

  // A folder and a non-file URL make no entry; the files beside them still go in.
  auto mixed = PlaylistFile::addFiles(
      playlist, {pal::URL::fileURLWithPath(dir.path().string(), true),
                 *pal::URL::URLWithString("http://example.com/v.mp4"), fileURL("/m/z.mp4")});
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0]->mediaItem()->URL()->path(), "/m/z.mp4");
  // The list has five entries at this point, so index 99 is refused as a whole instead of being
  // moved to the end.
  EXPECT_TRUE(PlaylistFile::insertFiles(playlist, {fileURL("/m/w.mp4")}, 99).empty());
  EXPECT_TRUE(PlaylistFile::addFiles(playlist, {}).empty());
  EXPECT_EQ(playlist.count(), 5u);
}

TEST(PlaylistFiles, OpenFilesWithClearOnOpenKeepsReopenedEntries) {
  ScriptedStack stack;
  auto playlist = stack.manager->playlist();
  PlaylistFile::addFiles(*playlist, {fileURL("/m/A.mp4"), fileURL("/m/B.mp4")});
  // Kept in order to check for the same object later: replacing the entry would lose the play
  // state stored in it.
  auto b = playlist->allItems()[1];
  RestoredPreference restored(KVPPreferencePlayerDragFileClearList);
  setPreference(KVPPreferencePlayerDragFileClearList, true);
  // A is not among the opened files and goes, B stays as it is, and C is added behind it.
  PlayerManagerFile::openFiles(*stack.manager, {fileURL("/m/B.mp4"), fileURL("/m/C.mp4")});
  EXPECT_EQ(paths(*playlist), (std::vector<std::string>{"/m/B.mp4", "/m/C.mp4"}));
  EXPECT_EQ(playlist->allItems()[0], b);
  // The first of the opened files is loaded, even though its entry existed before.
  EXPECT_EQ(lastLoaded(stack), b->mediaItem());
  EXPECT_EQ(stack.controller->currentPlayerItem(), b);
}

TEST(PlaylistFiles, OpenFilesWithoutClearAddsAndLoadsTheFirst) {
  ScriptedStack stack;
  auto playlist = stack.manager->playlist();
  setPreference(KVPPreferencePlayerDragFileClearList, false);
  PlayerManagerFile::openFiles(*stack.manager, {fileURL("/m/A.mp4")});
  PlayerManagerFile::openFiles(*stack.manager, {fileURL("/m/C.mp4"), fileURL("/m/D.mp4")});
  PlayerManagerFile::openFile(*stack.manager, fileURL("/m/./A.mp4"));  // already there: no duplicate
  // An empty request neither changes the list nor loads anything.
  PlayerManagerFile::openFiles(*stack.manager, {});
  EXPECT_EQ(paths(*playlist), (std::vector<std::string>{"/m/A.mp4", "/m/C.mp4", "/m/D.mp4"}));
  EXPECT_EQ(lastLoaded(stack), playlist->allItems()[0]->mediaItem());
  // The loads are A, C and A again. Opening two files loads only the first of them, and reopening
  // A loads its existing entry.
  EXPECT_EQ(stack.player->actions(ZNPPlayerLoadMediaActionType).size(), 3u);
}

TEST(PlaylistFiles, WriteBackOnlyWhilePreparedPlayingOrPaused) {
  setPreference(KVPPreferencePlayerRecordEndDuration, true);
  for (std::int64_t status : {-100, -1000, -1, 0, 1, 2, 3, 4}) {
    // A new stack for each status, so nothing written back in one round is seen in the next.
    ScriptedStack stack;
    auto item = PlaylistFile::addFile(*stack.manager->playlist(), fileURL("/m/a.mp4"));
    stack.controller->loadPlayerItem(item);
    // Removed only after the entry was added and loaded, so a file found below must have been
    // written by synchronize.
    std::filesystem::remove(*PlaylistStorage::indexFilePath());
    stack.player->setProperty(ZNPPlayerStatusPropertyKey, status);
    stack.player->setProperty(ZNPPlayerCurrentTimePropertyKey, 4200.0);
    stack.player->setProperty(ZNPPlayerRatePropertyKey, 1.5);
    stack.player->setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 1);
    stack.player->setProperty(ZNPPlayerPictureHuePropertyKey, -20);
    stack.player->setProperty(ZNPPlayerPictureMatrixPropertyKey, 3);

    // Only the statuses 2, 3 and 4 allow a write-back. In the others the player's values must not
    // replace what the entry remembers.
    const bool stores = status >= 2 && status <= 4;
    EXPECT_EQ(PlayerManagerSynchronize::synchronize(*stack.manager), stores) << status;
    EXPECT_EQ(pal::FileUtils::fileExists(*PlaylistStorage::indexFilePath()), stores) << status;
    EXPECT_DOUBLE_EQ(PlayAttributes::progress(*item), stores ? 4200.0 : 0.0) << status;
    // The bool counts as 1 or 0 here, so 1.5 is expected when the state was stored and the default
    // rate of 1.0 when it was not.
    EXPECT_DOUBLE_EQ(PlayAttributes::playRate(*item), 1.5 * stores + 1.0 * !stores) << status;
    if (stores) {
      EXPECT_EQ(PlayAttributes::selectedAudioTrackIndex(*item), 1);
      EXPECT_DOUBLE_EQ(PlayAttributes::hue(*item), -20);
      EXPECT_EQ(PlayAttributes::screenTranslateMatrixData(*item), pal::Value(3));
      // The player has no subtitle selected, which is kept as null and not as some identifier.
      EXPECT_TRUE(PlayAttributes::selectedSubtitleIdentifier(*item).isNull());
    }
  }
}

TEST(PlaylistFiles, AFinishedEntryIsRememberedAtItsDuration) {
  setPreference(KVPPreferencePlayerRecordEndDuration, true);
  // Paused at the end, or already stopped by the engine when the write-back runs (the status of a
  // stopped engine is -1000): either way the position noted while it played (50 s) gives way.
  for (const std::int64_t status : {4, -1000}) {
    ScriptedStack stack;
    auto item = PlaylistFile::addFile(*stack.manager->playlist(), fileURL("/m/a.mp4"));
    item->mediaItem()->setValueForMediaAttributeKey(std::int64_t{90000}, kZNPMediaDurationAttributeKey);
    stack.controller->loadPlayerItem(item);
    // An earlier position, different from both the current time and the duration, so that the
    // result shows which of the three was used.
    PlayAttributes::setProgress(*item, 50000);
    stack.player->setProperty(ZNPPlayerStatusPropertyKey, status);
    // The clock stops 40 ms short of the 90000 ms. A finished entry must be stored at its full
    // duration, not at this time.
    stack.player->setProperty(ZNPPlayerCurrentTimePropertyKey, 89960.0);
    // Completion is what lets the write-back through at status -1000, which the test before shows
    // to be refused otherwise.
    stack.player->setProperty(ZNPPlayerPlayDidCompletePropertyKey, true);
    ASSERT_TRUE(PlayerManagerSynchronize::synchronize(*stack.manager)) << status;
    EXPECT_DOUBLE_EQ(PlayAttributes::progress(*item), 90000) << status;
  }
}

TEST(PlaylistFiles, SavingWithoutRecordEndZeroesEveryProgressAndTellsObservers) {
  // With the preference off, saving changes the live entries too: their progress is set to zero
  // and not merely left out of the archive.
  setPreference(KVPPreferencePlayerRecordEndDuration, false);
  auto shared = std::make_shared<ZNPPlaylist>();
  ZNPPlaylist& playlist = *shared;
  auto items = PlaylistFile::addFiles(playlist, {fileURL("/m/a.mp4"), fileURL("/m/b.mp4")});
  PlayAttributes::setProgress(*items[0], 1000);
  PlayAttributes::setProgress(*items[1], 2000);
  int told = 0;
  auto token =
      items[1]->addObserver(PlayerItemProgressObservedKey, 0,
                            [&](pal::Object&, const std::string&, const pal::KeyValueChange&) { ++told; });
  ASSERT_TRUE(PlaylistStorage::save(playlist));
  // One notice for the second entry's change from 2000 to 0, so a cell showing it can follow.
  EXPECT_EQ(told, 1);
  // Read back from disk, to show that the archive was written with the zeroed values.
  auto restored = PlaylistStorage::restorePlaylist();
  ASSERT_EQ(restored->count(), 2u);
  for (const auto& item : restored->allItems()) {
    EXPECT_DOUBLE_EQ(PlayAttributes::progress(*item), 0);
  }
}

TEST(PlaylistFiles, ArchiveRestoresIntoASecondStack) {
  setPreference(KVPPreferencePlayerRecordEndDuration, true);
  {
    // Lives in its own scope, so the first stack is gone before the second is made and the values
    // can only come from the archive.
    ScriptedStack first;
    auto items = PlaylistFile::addFiles(*first.manager->playlist(),
                                        {fileURL("/m/one.mkv"), fileURL("/m/two words.mp4")});
    PlayAttributes::setProgress(*items[1], 61000);
    PlayAttributes::setPlayRate(*items[1], 1.25);
    PlayAttributes::setSelectedAudioTrackIndex(*items[1], 2);
    // Stored as an integer and read back below as a floating-point duration; the unit stays
    // milliseconds.
    items[0]->mediaItem()->setValueForMediaAttributeKey(std::int64_t{5000}, kZNPMediaDurationAttributeKey);
    ASSERT_TRUE(PlaylistStorage::save(*first.manager->playlist()));
  }
  ScriptedStack second;
  second.manager->setPlaylist(PlaylistStorage::restorePlaylist());
  auto items = second.manager->playlist()->allItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->title(), "two words");
  // The concrete class has to survive the archive. As a plain ZNPPlayerItem the entry would no
  // longer be a local file entry.
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(items[1]));
  EXPECT_DOUBLE_EQ(PlayAttributes::progress(*items[1]), 61000);
  EXPECT_DOUBLE_EQ(PlayAttributes::playRate(*items[1]), 1.25);
  EXPECT_EQ(PlayAttributes::selectedAudioTrackIndex(*items[1]), 2);
  EXPECT_DOUBLE_EQ(items[0]->mediaItem()->duration(), 5000);
  // The remembered position reaches the loader with the entry's attributes.
  second.controller->loadPlayerItem(items[1]);
  // The restored entry can be loaded like a new one, and its own media item is what goes to the
  // player.
  EXPECT_EQ(lastLoaded(second), items[1]->mediaItem());
}

TEST(PlaylistFiles, ADamagedArchiveIsReadAsEmptyAndKeptAside) {
  const std::string index = *PlaylistStorage::indexFilePath();
  // Put exactly where restorePlaylist looks, in place of any archive left there before.
  testsupport::writeFile(index, "not an archive at all");
  auto playlist = PlaylistStorage::restorePlaylist();
  EXPECT_EQ(playlist->count(), 0u);
  // The damaged file must leave the index path, since the next save writes to that path.
  EXPECT_FALSE(pal::FileUtils::fileExists(index));
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(index).parent_path())) {
    // Only the beginning of the name is fixed, so the folder is searched for it instead of one
    // path being tested.
    if (entry.path().filename().string().starts_with("index.plist.corrupt-")) {
      ++kept;
      EXPECT_EQ(testsupport::readFile(entry.path()), "not an archive at all");
    }
  }
  // Set aside once and with its content unchanged, so what was in the file is still there to look
  // at.
  EXPECT_EQ(kept, 1);
  // No archive at all is simply an empty playlist.
  EXPECT_EQ(PlaylistStorage::restorePlaylistFromPath("/nonexistent/index.plist")->count(), 0u);
}

TEST(PlaylistFiles, StorageFolderAndThumbnailNames) {
  // The document folder is computed once per process; this case checks it against its own folders.
  MZRFileAccess::resetCaches();
  auto folder = PlaylistStorage::storagePath();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, pal::StandardFolders::programDataDirectory() + "/playlist");
  // Asking for the path also creates the folder, so a caller can write into it straight away.
  EXPECT_TRUE(pal::FileUtils::isDirectory(*folder));
  EXPECT_EQ(*PlaylistStorage::indexFilePath(), *folder + "/index.plist");
  const std::string thumbnails = pal::StandardFolders::programCacheDirectory() + "/thumbnails";
  EXPECT_EQ(*PlaylistStorage::thumbnailPath("ABCDEF"), thumbnails + "/ABCDEF.png");
  EXPECT_TRUE(pal::FileUtils::isDirectory(thumbnails));
  // The identifier becomes a file name. One with "../" would lead out of the thumbnail folder, and
  // an empty one names no file, so both give no path.
  EXPECT_FALSE(PlaylistStorage::thumbnailPath("../x"));
  EXPECT_FALSE(PlaylistStorage::thumbnailPath(""));
}

TEST(PlaylistFiles, ThumbnailTargetSizes) {
  struct Case {
    pal::Value infos;
    pal::Size size;
  };
  // The width is fixed at 400 and the height follows the video's shape: 400 * 1080 / 1920 = 225
  // and 400 * 480 / 640 = 300. Missing or empty infos and a zero or absent width give {0, 0}, so
  // the width must be checked before it is used as a divisor.
  const std::vector<Case> cases = {
      {pal::Array{pal::Dictionary{{"videoWidth", 1920}, {"videoHeight", 1080}}}, {400, 225}},
      {pal::Array{pal::Dictionary{{"videoWidth", 640}, {"videoHeight", 480}}}, {400, 300}},
      {pal::Value(), {0, 0}},
      {pal::Array{}, {0, 0}},
      {pal::Array{pal::Dictionary{{"videoWidth", 0}, {"videoHeight", 480}}}, {0, 0}},
      {pal::Array{pal::Dictionary{{"videoHeight", 480}}}, {0, 0}},
  };
  for (const auto& c : cases) {
    auto media = ZNPMediaItem::mediaItemWithURL(fileURL("/m/a.mp4"));
    media->setValueForMediaAttributeKey(c.infos, kZNPMediaVideoInfosAttributeKey);
    EXPECT_EQ(PlaylistFile::thumbnailTargetSize(*media), c.size) << c.infos.description();
  }
  // Half the duration, rounded down: 90001 / 2 is 45000.5 and gives 45000.
  EXPECT_EQ(PlaylistFile::thumbnailTime(90001), 45000);
}

TEST(PlaylistFiles, RestoreSendsClampedValuesWithTheEntryAsSource) {
  ScriptedStack stack;
  auto item = PlaylistFile::addFile(*stack.manager->playlist(), fileURL("/m/a.mp4"));
  // Stored out of range on purpose: the entry accepts these values, and the limits apply when they
  // are sent to the player.
  PlayAttributes::setPlayRate(*item, 3.0);
  PlayAttributes::setBrightness(*item, 150);
  PlayAttributes::setSaturation(*item, -130);
  PlayAttributes::setContrast(*item, 20);
  ItemStatus::loadPlayAttributesForm(*stack.controller, item);
  auto actions = stack.player->actions();
  // One action for each attribute, including the two that were not set. The player may still hold
  // values from the entry before, and these would otherwise stay in force.
  ASSERT_EQ(actions.size(), 6u);
  const std::vector<std::string> order = {ZNPPlayerRateActionType,
                                          ZNPPlayerPictureMatrixActionType,
                                          ZNPPlayerPictureBrightnessActionType,
                                          ZNPPlayerPictureSaturationActionType,
                                          ZNPPlayerPictureContrastActionType,
                                          ZNPPlayerPictureHueActionType};
  // In the order of the types above: rate 3.0 is cut to 2.0, the unset matrix goes out as null,
  // brightness 150 becomes 100, saturation -130 becomes -100, contrast 20 is within range, and the
  // unset hue is sent as 0.
  const std::vector<pal::Value> payloads = {2.0, pal::Value(), 100.0, -100.0, 20.0, 0.0};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(actions[i].type, order[i]);
    EXPECT_EQ(actions[i].payload, payloads[i]) << order[i];
    // Index 1 is the matrix, which names the controller as its source; the other five name the
    // entry.
    EXPECT_EQ(actions[i].source,
              i == 1 ? pal::Ref<pal::Object>(stack.controller) : pal::Ref<pal::Object>(item));
  }
}

TEST(PlaylistFiles, AudioTrackIsRestoredOnlyWhenStoredAndDifferent) {
  ScriptedStack stack;
  auto item = PlaylistFile::addFile(*stack.manager->playlist(), fileURL("/m/a.mp4"));
  // The player is already on track 1, so only a different stored index should lead to a switch.
  stack.player->setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 1);
  ItemStatus::loadMediaAttributesForm(*stack.controller, item);  // nothing stored: the engine's choice stays
  PlayAttributes::setSelectedAudioTrackIndex(*item, 1);
  ItemStatus::loadMediaAttributesForm(*stack.controller, item);  // the same track
  // An explicit "not found" counts like nothing stored and must not be sent as a track number.
  PlayAttributes::setSelectedAudioTrackIndex(*item, PlayAttributes::kNotFound);
  ItemStatus::loadMediaAttributesForm(*stack.controller, item);
  EXPECT_TRUE(stack.player->actions().empty());
  // Track 0 is a real choice, so a test for a non-zero index would wrongly skip it.
  PlayAttributes::setSelectedAudioTrackIndex(*item, 0);
  ItemStatus::loadMediaAttributesForm(*stack.controller, item);
  auto switches = stack.player->actions(ZNPPlayerAudioTrackSwitchingActionType);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].payload, pal::Value(0));
  EXPECT_EQ(switches[0].source, item);
}

TEST(PlaylistFiles, PlayModePreferenceDefaultsToRepeatList) {
  ScriptedStack stack;
  // Nothing has been chosen on this manager, so the value checked next is the one loading
  // supplies.
  PlayerManagerPreference::loadPreferences(*stack.manager);
  EXPECT_EQ(stack.manager->playMode(), 2u);
  stack.manager->setPlayMode(3);
  PlayerManagerPreference::savePreferences(*stack.manager);
  // A second manager that shares only the stored preference with the first, so the 3 must have
  // been saved and loaded.
  ScriptedStack other;
  PlayerManagerPreference::loadPreferences(*other.manager);
  EXPECT_EQ(other.manager->playMode(), 3u);
}

namespace {

// Records each call of the monitor in order, so a test can check how often something was reported
// as well as what.
struct RecordingHost : KVPMainWindowPlayerHost {
  void showPlayerScene() override { ++scenes; }
  void noteNewRecentDocumentURL(const pal::URL& url) override { recent.push_back(url.path()); }
  void setReadyForSubtitle(bool ready) override { readiness.push_back(ready); }
  int scenes = 0;
  std::vector<std::string> recent;
  std::vector<bool> readiness;
};

// Hands the message straight to the monitor, bypassing the scripted player, so a test chooses
// type, aspect and body itself. The stack's player then records only what the monitor sends in
// reply.
void deliverAction(KVPMainWindowPlayerMonitor& monitor,
                   const char* type,
                   unsigned aspect,
                   pal::Value body = {}) {
  auto message = ZNPPlayerActionMessage::messageWithPlayerScheme("test", type, aspect);
  message->setBody(std::move(body));
  monitor.receiveActionMessage(*message, KeyedActor(ZNPPlayerMediaLoaderComponentKey));
}

}  // namespace

TEST(PlaylistFiles, MonitorRestoresAtLoadAndKeepsPreferences) {
  // Must be off at first, because recent documents are noted only outside this state.
  setPreference(KVPPreferenceIncognitoState, false);
  ScriptedStack stack;
  auto host = std::make_shared<RecordingHost>();
  auto monitor = KVPMainWindowPlayerMonitor::monitorWithPlayerManager(stack.manager, host);
  auto item = PlaylistFile::addFile(*stack.manager->playlist(), fileURL("/m/a.mp4"));
  stack.controller->loadPlayerItem(item);
  // Drops the actions of the load just made, so that the counts below belong to the monitor.
  stack.player->clearActions();

  // This choice and the next are remembered as preferences. The load message that follows makes
  // the monitor send both to the player again.
  deliverAction(*monitor, ZNPPlayerPictureGravityActionType, 1, 2);
  deliverAction(*monitor, ZNPPlayerPictureEnhanceActionType, 1, true);
  deliverAction(*monitor, ZNPPlayerLoadMediaActionType, 0);
  EXPECT_EQ(host->scenes, 1);
  auto gravity = stack.player->actions(ZNPPlayerPictureGravityActionType);
  ASSERT_EQ(gravity.size(), 1u);
  EXPECT_EQ(gravity[0].payload, pal::Value(2));
  // Values from the preferences carry the monitor as their source, unlike an entry's own
  // attributes.
  EXPECT_EQ(gravity[0].source, monitor);
  auto enhance = stack.player->actions(ZNPPlayerPictureEnhanceActionType);
  ASSERT_EQ(enhance.size(), 1u);
  EXPECT_EQ(enhance[0].payload, pal::Value(true));
  // The same load message also restores what the entry stores, such as its play rate.
  EXPECT_EQ(stack.player->actions(ZNPPlayerRateActionType).size(), 1u);

  deliverAction(*monitor, ZNPPlayerLoadMediaActionType, 1);
  // Only the load message with aspect 1 notes the file; the earlier one with aspect 0 left no
  // trace in this list.
  EXPECT_EQ(host->recent, std::vector<std::string>{"/m/a.mp4"});
  setPreference(KVPPreferenceIncognitoState, true);
  deliverAction(*monitor, ZNPPlayerLoadMediaActionType, 1);
  // Still the single earlier document: the load made in the incognito state was not added.
  EXPECT_EQ(host->recent.size(), 1u);

  deliverAction(*monitor, ZNPPlayerUnloadMediaActionType, 0);
  deliverAction(*monitor, ZNPPlayerUnloadMediaActionType, 1);
  // Two unload messages but a single report, so the subtitle readiness is withdrawn once for each
  // unload.
  EXPECT_EQ(host->readiness, std::vector<bool>{false});
  // The restore at load time sends a matrix action as well, so the reset is looked for at the end
  // of the list.
  auto reset = stack.player->actions(ZNPPlayerPictureMatrixActionType);
  ASSERT_FALSE(reset.empty());
  // A null matrix removes the picture transformation, so the next entry does not start with that
  // of the last one.
  EXPECT_TRUE(reset.back().payload.isNull());
  EXPECT_EQ(reset.back().source, monitor);
}

TEST(PlaylistFiles, MonitorWritesBackOnlyWhenPlaybackCompletes) {
  setPreference(KVPPreferencePlayerRecordEndDuration, true);
  ScriptedStack stack;
  // The monitor must also work without a host; the write-back does not need one.
  auto monitor = KVPMainWindowPlayerMonitor::monitorWithPlayerManager(stack.manager, nullptr);
  auto item = PlaylistFile::addFile(*stack.manager->playlist(), fileURL("/m/a.mp4"));
  stack.controller->loadPlayerItem(item);
  // Playing is a status that permits storing, so if nothing is stored at first, the reason is the
  // message and not the status.
  stack.player->setProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing));
  stack.player->setProperty(ZNPPlayerCurrentTimePropertyKey, 700.0);
  const KeyedActor actor(ZNPPlayerStatusComponentKey);
  monitor->receivePropertyMessage(
      *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerPlayDidCompletePropertyKey, false),
      actor);
  // The message with false, meaning that playback has not completed, must leave the entry's
  // progress alone.
  EXPECT_DOUBLE_EQ(PlayAttributes::progress(*item), 0);
  monitor->receivePropertyMessage(
      *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerPlayDidCompletePropertyKey, true),
      actor);
  // The message with true triggers the write-back, which takes the player's current time of 700
  // ms.
  EXPECT_DOUBLE_EQ(PlayAttributes::progress(*item), 700);
  EXPECT_TRUE(pal::FileUtils::fileExists(*PlaylistStorage::indexFilePath()));
}
