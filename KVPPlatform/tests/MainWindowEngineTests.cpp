// The main window on the real engine with generated media: the page it shows for an empty or a restored
// playlist, the player scene with the entry's title while a file plays, what closing the window saves (and
// forgets in incognito mode), and the Return key's full screen.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"
#include "KVPPlatform/DataReport/KVPPlayerDataReportMonitor.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowContentViewController.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowController.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainViewController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/runtime/AssociatedObjects.h"
#include "pal/ui/DocumentController.h"
#include "pal/ui/Event.h"

namespace {

// Runs the main window's controllers against real files and storage and checks which page is on
// show, what is saved and how the window is sized. All cases but one create a
// KVPMainWindowController and reach its content controller, whose own contentViewController is the
// current page; a dynamic cast tells which page that is. Stored playlists and preferences belong
// to the process, so a case sets them before it creates the controller that reads them. Playback
// and thumbnails finish later, so those cases run the main loop until a condition holds. Closing
// is imitated by posting the window's notification.
std::int64_t status(KVPMainWindowContentViewController& content) {
  return content.playerController()->valueForPropertyKey(ZNPPlayerStatusPropertyKey).intValue();
}

// Each case starts as a first start would: no stored playlist and incognito mode off, whatever an earlier
// case in this process left behind.
class MainWindowEngine : public ::testing::Test {
 protected:
  // Runs before each case's body, and so before any controller exists. A playlist saved by an
  // earlier case would otherwise be restored and bring up the playlist page where the welcome page
  // is expected.
  MainWindowEngine() {
    // There may be no index path, and then there is nothing to delete. Removing a file that does
    // not exist is not an error for std::filesystem::remove.
    if (const auto index = PlaylistStorage::indexFilePath()) {
      std::filesystem::remove(*index);
    }
    KVPPStorageManager::shared()->setPreferenceValue(false, KVPPreferenceIncognitoState);
  }
};

}  // namespace

TEST_F(MainWindowEngine, AFirstStartShowsTheWelcomeSceneWithPlayModeRepeatList) {
  auto controller = KVPMainWindowController::init();
  // The window is asked for first, and a null one gives a null content, so the assertion below
  // reports the failure instead of a crash.
  auto content = controller->window() ? controller->contentViewController() : nullptr;
  ASSERT_TRUE(content);
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPWelcomeViewController>(content->contentViewController()));
  EXPECT_EQ(content->playerManager()->playMode(), 2u);
  EXPECT_TRUE(content->playerManager()->autoPlayAfterLoaded());
  EXPECT_EQ(controller->window()->minSize(), (pal::Size{980, 552}));
}

TEST_F(MainWindowEngine, PlayingShowsThePlayerSceneAndClosingSavesThePositionAndShowsThePlaylist) {
  auto controller = KVPMainWindowController::init();
  auto content = controller->contentViewController();
  const std::string media = vxtest::TestMedia::shared().mp4();
  controller->showWindow();
  controller->openFile(pal::URL::fileURLWithPath(media, false));
  // openFile returns before playback is under way. The loop lets the engine's work arrive on the
  // main thread until the status reads 3, and the case stops here if it never does.
  ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return status(*content) == 3; }));
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPPlayerMainViewController>(content->contentViewController()));
  // The title is the file name without folder or extension: "/tmp/clip.mp4" would give "clip".
  EXPECT_EQ(controller->window()->title(), std::filesystem::path(media).stem().string());
  pal::MenuItem& stop = *pal::MenuItem::make("Stop");
  EXPECT_TRUE(content->validateMenuItem(stop, KVPMainWindowContentViewController::kStopPlayAction));

  // What the desktop host posts when the user closes the window.
  pal::NotificationCenter::defaultCenter().post("NSWindowWillCloseNotification", controller->window());
  // The entry is still in the playlist after closing, so the playlist page replaces the player
  // scene. The incognito case below empties the playlist and gets the welcome page instead.
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPPlaylistViewController>(content->contentViewController()));
  EXPECT_FALSE(content->validateMenuItem(stop, KVPMainWindowContentViewController::kStopPlayAction));
  // Read back from storage and not from the live controller, so this shows that closing wrote the
  // playlist out.
  auto saved = PlaylistStorage::restorePlaylist();
  // An assertion, because the next line takes element 0.
  ASSERT_EQ(saved->count(), 1u);
  EXPECT_EQ(saved->allItems()[0]->title(), std::filesystem::path(media).stem().string());
}

TEST_F(MainWindowEngine, ClosingInIncognitoModeForgetsTheRecentDocumentsAndThePlaylist) {
  KVPPStorageManager::shared()->setPreferenceValue(true, KVPPreferenceIncognitoState);
  // Planted so that the empty list at the end shows a removal and not merely that there was
  // nothing to forget. The playlist count of 1 below serves the same purpose.
  pal::DocumentController::sharedDocumentController().noteNewRecentDocumentURL(
      pal::URL::fileURLWithPath("/m/earlier.mp4"));
  auto controller = KVPMainWindowController::init();
  auto content = controller->contentViewController();
  // The file goes straight into the playlist without being played; closing has to clear entries
  // that were never started too.
  PlaylistFile::addFile(*content->playlist(),
                        pal::URL::fileURLWithPath(vxtest::TestMedia::shared().mp4(), false));
  ASSERT_EQ(content->playlist()->count(), 1u);
  pal::NotificationCenter::defaultCenter().post("NSWindowWillCloseNotification", controller->window());
  EXPECT_EQ(content->playlist()->count(), 0u);
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPWelcomeViewController>(content->contentViewController()));
  EXPECT_TRUE(pal::DocumentController::sharedDocumentController().recentDocumentURLs().empty());
  // The live playlist is already known to be empty; this checks the stored one, which the next
  // start would restore.
  EXPECT_EQ(PlaylistStorage::restorePlaylist()->count(), 0u);
  // The preference is shared by the whole process, so it is put back for tests that do not use
  // this fixture.
  KVPPStorageManager::shared()->setPreferenceValue(false, KVPPreferenceIncognitoState);
}

TEST_F(MainWindowEngine, ARestoredPlaylistShowsThePlaylistPage) {
  {
    // The inner scope releases this playlist before the controller is created, so the two entries
    // found later can only come from storage.
    auto playlist = std::make_shared<ZNPPlaylist>();
    PlaylistFile::addFile(*playlist, pal::URL::fileURLWithPath(vxtest::TestMedia::shared().mp4(), false));
    PlaylistFile::addFile(*playlist, pal::URL::fileURLWithPath(vxtest::TestMedia::shared().mkv(), false));
    ASSERT_TRUE(PlaylistStorage::save(*playlist));
  }
  auto controller = KVPMainWindowController::init();
  auto content = controller->contentViewController();
  EXPECT_EQ(content->playlist()->count(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<KVPPlaylistViewController>(content->contentViewController()));
  // Media information and thumbnails are asked for every restored entry (and are let finish here).
  EXPECT_TRUE(platformtest::runMainLoopUntil([&] {
    // One entry without a thumbnail keeps the loop waiting. An entry of another class counts as
    // not ready, so it ends in a failed wait and not in a null dereference. An empty list would
    // pass at once, which is why the count of 2 is checked first.
    for (const auto& item : content->playlist()->allItems()) {
      auto local = std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(item);
      if (!local || !local->isThumbnailImageExisted()) {
        return false;
      }
    }
    return true;
  }));
}

TEST_F(MainWindowEngine, ReturnEntersFullScreenOnlyOutsideIt) {
  auto controller = KVPMainWindowController::init();
  auto window = controller->window();
  // Set explicitly so that the case knows which size has to come back after full screen.
  window->setMinSize({980, 552});
  const auto returnKey = pal::Event::keyEvent(pal::EventType::KeyDown, {0, 0}, 0, 0, "\r", "\r", false,
                                              KVPMainWindowController::kReturnKeyCode);
  window->sendEvent(returnKey);
  EXPECT_TRUE(WindowTop::isFullScreen(*window));
  // The minimum size is lifted while the window is in full screen; the last check confirms that it
  // returns.
  EXPECT_EQ(window->minSize(), (pal::Size{0, 0}));
  window->sendEvent(returnKey);
  EXPECT_TRUE(WindowTop::isFullScreen(*window)) << "Return in full screen does nothing";
  // Return does not leave full screen, so the case leaves it by calling the toggle directly.
  WindowTop::toggleFullScreen(*window, nullptr);
  EXPECT_FALSE(WindowTop::isFullScreen(*window));
  EXPECT_EQ(window->minSize(), (pal::Size{980, 552})) << "the size before full screen applies again";
}

// The usage reports' hooks know the main window's content without including it: by class name, asking it
// for its player manager by key. Its view loading starts a player report monitor on that manager; another
// controller's gets none.
TEST_F(MainWindowEngine, TheContentsViewLoadingStartsAPlayerReportMonitorWhileTheReportHooksAreInstalled) {
  // The destructor uninstalls the hooks even when an assertion returns early. Declared before the
  // controllers, it is destroyed after them, so the hooks stay installed for as long as the
  // controllers live.
  struct Hooks {
    Hooks() { KVPDataReportHooks::install(); }
    ~Hooks() { KVPDataReportHooks::uninstall(); }
  } hooks;
  auto content = KVPMainWindowContentViewController::init();
  ASSERT_TRUE(content);
  // The hooks fetch the manager by this string, so renaming the key would break them without a
  // compile error.
  EXPECT_EQ(content->valueForKey("playerManager").asObject(), content->playerManager());
  // Called for its side effect: the first request for the view loads it, and the loading is what
  // attaches the monitor looked up next.
  content->view();
  auto monitor = pal::runtime::associatedObject(*content, KVPDataReportHooks::kPlayerDataReportMonitorKey)
                     .asObject<KVPPlayerDataReportMonitor>();
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->playerManager(), content->playerManager());

  // A plain view controller loaded under the same installed hooks; its null result shows that they
  // choose by class and do not attach to whatever loads a view.
  class Screen : public pal::ViewController {};
  auto other = std::make_shared<Screen>();
  other->view();
  EXPECT_TRUE(
      pal::runtime::associatedObject(*other, KVPDataReportHooks::kPlayerDataReportMonitorKey).isNull());
}

// Pinch zoom: the window scales evenly from its size when the pinch began, keeps its centre, stops at the
// screen's visible size and at its minimum size, and does nothing in full screen.
TEST_F(MainWindowEngine, APinchScalesTheWindowAboutItsCentreWithinTheScreenAndItsMinimum) {
  // Installed before the controller is created, so that the window lives on a desktop whose screen
  // size the case decides.
  InstalledTestDesktop desktop;
  desktop->screenFrame = {0, 0, 1600, 1000};
  auto controller = KVPMainWindowController::init();
  auto window = controller->window();
  window->setMinSize({980, 552});
  // The minimum size applies to the content, while the sizes compared below are those of the whole
  // frame. The difference in height converts one to the other.
  const double decoration = window->frame().size.height - window->contentSize().height;
  const pal::Size start{1000, 600};
  const pal::Size minimum{980, 552 + decoration};
  // The magnification is the change from 1, and the scale applies to the starting size: 0.2 gives
  // 1.2, so 1000 by 600 becomes 1200 by 720.
  struct Case {
    double magnification;
    double expectedScale;
  };
  // The height alone would allow about 1.67. Magnifications 0.7 and 4.0 ask for 1.7 and 5, and
  // both end at 1600 by 960.
  const double toScreen = std::min(1600 / start.width, 1000 / start.height);  // 1.6: the width stops it
  const double toMinimum = std::min(minimum.width / start.width, minimum.height / start.height);
  const Case cases[] = {
      {0.0, 1.0}, {0.2, 1.2}, {0.5, 1.5}, {0.7, toScreen}, {4.0, toScreen}, {-0.01, 0.99}, {-0.5, toMinimum},
  };
  auto recognizer = controller->contentViewController()->magnificationRecognizer();
  ASSERT_TRUE(recognizer);
  // Checks that a pinch over the content view is routed to this same recognizer, since the cases
  // below drive it directly.
  EXPECT_EQ(
      pal::MagnificationGestureRecognizer::forPinchAt(controller->contentViewController()->view().get()),
      recognizer);
  for (const auto& each : cases) {
    // Each case leaves the window resized, so the frame is set back first; otherwise the scales
    // would multiply from case to case.
    window->setFrame(pal::Rect(200, 150, start.width, start.height), false, false);
    const pal::Rect before = window->screenFrame();
    ASSERT_TRUE(recognizer->begin({10, 10}));
    // The size is recorded when the pinch begins, and the scale is measured from it.
    EXPECT_EQ(controller->contentViewController()->windowSizeBeforeMagnification(), start);
    recognizer->change(each.magnification);
    recognizer->end();
    const pal::Rect after = window->screenFrame();
    EXPECT_NEAR(after.size.width, start.width * each.expectedScale, 0.01) << each.magnification;
    EXPECT_NEAR(after.size.height, start.height * each.expectedScale, 0.01) << each.magnification;
    // The screen limits the size and not the position: with its centre at x 700, a width of 1600
    // runs from -100 to 1500.
    EXPECT_NEAR(after.midX(), before.midX(), 0.01) << "the centre stays, " << each.magnification;
    EXPECT_NEAR(after.midY(), before.midY(), 0.01) << "the centre stays, " << each.magnification;
  }

  // In full screen a pinch changes nothing.
  window->setFrame(pal::Rect(200, 150, start.width, start.height), false, false);
  WindowTop::toggleFullScreen(*window, nullptr);
  // Read after entering full screen, as this is the size that the pinch must leave alone.
  const pal::Size fullScreen = window->frame().size;
  // The recognizer still accepts the pinch in full screen; it is the change that has no effect on
  // the window.
  ASSERT_TRUE(recognizer->begin({10, 10}));
  recognizer->change(0.3);
  recognizer->end();
  EXPECT_EQ(window->frame().size, fullScreen);
  WindowTop::toggleFullScreen(*window, nullptr);
}
