// Finished screenshots: written as PNG files named after the entry (never outside the folder, never over
// another file) and previewed, or copied to the clipboard, as the preferences say; the preview slides away
// five seconds after the latest picture.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "CocoaZenbarPlayer/Components/ZNPPlayerScreenshotComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Player/ScreenShot/KVPPScreenShotController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/PNGCodec.h"
#include "pal/ui/tests/DrawingTestSupport.h"
#include "tests/support/MainQueue.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platformtest::KeyedActor;

// The scene as the screenshot controller sees it: a manager over a scripted player, no content view.
class ScreenShotSceneContext : public platformtest::ScriptedSceneContext {
 public:
  ScreenShotSceneContext() : ScriptedSceneContext(std::nullopt) {}
};

// The fixture calls this in the initializer of its controller, so the scripted screenshot
// component is registered before the controller is built.
void registerCoreComponent() {
  platformtest::registerScriptedComponent<ZNPPlayerScreenshotComponent>();
}

using testsupport::drainMainQueue;

// Reads the wall clock, which the fixture's ManualClock does not drive. duration_cast drops the
// fraction just as the file name does, so a name made between two readings can never fall below
// the first or above the second.
long nowMilliseconds() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count());
}

// Lists the direct entries of the folder, subfolders included, and throws when the folder does not
// exist. Directory iteration has no defined order, so the result is sorted to give callers that
// index it a stable order.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

pal::Ref<pal::Image> decodeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // The braces still pick the iterator-range constructor, because stream iterators cannot become
  // bytes. Binary mode keeps the PNG bytes unchanged, and a file that cannot be opened yields an
  // empty vector, not an exception.
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return pal::PNGCodec::decode(png);
}

TEST(ScreenShotFileName, TitleUnderscoreTruncatedMillisecondsAndAHarmlessName) {
  struct Case {
    std::optional<std::string> title;
    double seconds;
    const char* name;
  };
  // The number is the seconds times 1000 with the fraction dropped: 1.0009 gives 1000.9 and so
  // 1000. In a title, slashes become underscores and leading dots go: "../../etc/passwd" turns
  // into ".._.._etc_passwd" and then "_.._etc_passwd". When nothing is left, as with "..", "" or
  // no title, the name falls back to "Screenshot". A dot inside the title, as in "a.b", stays.
  const Case cases[] = {
      {std::string("Holiday 2019"), 1.5, "Holiday 2019_1500.png"},
      {std::string("a"), 1.0009, "a_1000.png"},  // truncated, not rounded
      {std::string("a"), 1700000000.1239, "a_1700000000123.png"},
      {std::string("a/b"), 2, "a_b_2000.png"},
      {std::string("../../etc/passwd"), 2, "_.._etc_passwd_2000.png"},
      {std::string(".."), 3, "Screenshot_3000.png"},
      {std::string(".hidden"), 3, "hidden_3000.png"},
      {std::string(""), 3, "Screenshot_3000.png"},
      {std::nullopt, 3, "Screenshot_3000.png"},
      {std::string("a.b"), 0, "a.b_0.png"},
  };
  for (const Case& c : cases) {
    const std::string name = KVPPScreenShotController::screenShotFileName(c.title, c.seconds);
    EXPECT_EQ(name, c.name) << c.title.value_or("(none)");
    // filename() returns what follows the last separator, so a separator left in the name would
    // make the two sides differ.
    EXPECT_EQ(std::filesystem::path(name).filename().string(), name) << "one path component";
  }
}

TEST(ScreenShotFileName, ANameTakenAlreadyGetsTheNextFreeNumber) {
  testsupport::TempDir folder;
  // Asking for a path reserves nothing: the folder is still empty here, so the plain name comes
  // back without a number.
  EXPECT_EQ(KVPPScreenShotController::freeScreenShotPath(folder.path(), std::string("T"), 1),
            folder / "T_1000.png");
  // With the plain name and "_2" both taken the search has to go on to "_3"; numbering starts at
  // 2, as the plain name counts as the first.
  testsupport::writeFile(folder / "T_1000.png", "first");
  testsupport::writeFile(folder / "T_1000_2.png", "second");
  EXPECT_EQ(KVPPScreenShotController::freeScreenShotPath(folder.path(), std::string("T"), 1),
            folder / "T_1000_3.png");
  EXPECT_EQ(testsupport::readFile(folder / "T_1000.png"), "first");
}

// Builds the controller over a scripted player, with a temporary folder for the files, a manual
// clock for the timers and a test desktop that records clipboard writes and revealed paths.
// Members are built in declaration order and destroyed in reverse, so the clock and the folder
// outlive the controller. Tests change preferences after the controller exists, so it has to read
// them for each picture and not once at construction.
class ScreenShotTest : public ::testing::Test {
 protected:
  // The preference storage is shared by all tests, and several of them change these two keys, so
  // both are set again for each test. Method 1 writes files and method 0 copies to the clipboard.
  ScreenShotTest() {
    setPreference(KVPPreferenceScreenShotPictureSaveMethod, std::int64_t{1});
    setPreference(KVPPreferenceScreenShotPicturePath, folder.path().string());
  }

  // Takes the key first, whereas the storage call takes the value first.
  static void setPreference(const char* key, pal::Value value) {
    KVPPStorageManager::shared()->setPreferenceValue(std::move(value), key);
  }
  // The name of the file without its extension becomes the title in the screenshot names:
  // "/media/Holiday 2019.mkv" gives "Holiday 2019_". The tests create no such media files.
  void loadEntry(const std::string& path) {
    context->stack.controller->loadPlayerItem(
        KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(path)));
  }
  static pal::Ref<pal::Image> picture(int width, int height, pal::Color color = pal::Color::redColor()) {
    return pal::testing::solidImage(width, height, color);
  }
  // Hands a message straight to the controller, past the player's bus. The defaults describe a
  // finished screenshot: aspect 1 and the screenshot action type. On the main thread the picture
  // has been handled when this returns, so callers check results without draining the queue; from
  // another thread the work is still waiting in the main queue.
  void deliver(const pal::Value& body,
               unsigned aspect = 1,
               const char* type = ZNPPlayerScreenshotActionType) {
    auto message = ZNPPlayerActionMessage::messageWithPlayerScheme("test", type, aspect);
    message->setBody(body);
    controller->receiveActionMessage(*message, KeyedActor(ZNPPlayerScreenshotComponentKey));
  }
  bool previewShown() {
    const auto& preview = controller->windowController();
    // The loaded check has to come first: the window loads on first use, and the short circuit
    // keeps this question from asking for a window that no picture has needed yet.
    return preview->isWindowLoaded() && preview->window()->isOnScreen();
  }

  pal::ManualClock clock;
  // Installed before the controller is built, so the preview's timers follow this clock and move
  // only when a test advances it.
  pal::Clock::Scope scope{clock};
  testsupport::TempDir folder;
  std::shared_ptr<ScreenShotSceneContext> context = std::make_shared<ScreenShotSceneContext>();
  // The comma operator runs the registration first and then yields the controller. The outer
  // parentheses are needed, since a bare comma here would begin another declarator.
  pal::Ref<KVPPScreenShotController> controller =
      (registerCoreComponent(), KVPPScreenShotController::initWithPlayerContext(context));
  InstalledTestDesktop desktop;
  // A reference into the desktop's own list, so it shows paths revealed later; it has to be
  // declared after the desktop.
  const std::vector<std::string>& revealed = desktop->revealedPaths;
};

TEST_F(ScreenShotTest, ListensForScreenshotsOfTheContextsPlayer) {
  const auto keys = context->stack.controller->allMonitoredComponentKeys();
  EXPECT_NE(std::find(keys.begin(), keys.end(), ZNPPlayerScreenshotComponentKey), keys.end());
  EXPECT_EQ(controller->playerContext(), context);
  // Creating the controller must not load the preview window. previewShown() relies on this state
  // to tell "never needed" from "closed".
  EXPECT_FALSE(controller->windowController()->isWindowLoaded()) << "the window loads on first use";
}

TEST_F(ScreenShotTest, APictureAnnouncedByThePlayerComesThroughTheBus) {
  loadEntry("/media/Bus.mkv");
  // The player makes and sends this message itself, so the test covers the controller's
  // subscription, which deliver() bypasses.
  auto message = context->stack.player->emptyActionMessageWithActionType(ZNPPlayerScreenshotActionType, 1);
  ASSERT_TRUE(message);
  // The sides differ, so a width and height swapped on the way to the file would show.
  message->setBody(pal::Value(picture(12, 8)));
  context->stack.player->sendMessage(message);
  drainMainQueue();
  const auto files = filesIn(folder.path());
  ASSERT_EQ(files.size(), 1u);
  auto decoded = decodeFile(files[0]);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 12);
  EXPECT_EQ(decoded->height(), 8);
}

TEST_F(ScreenShotTest, AFileScreenshotIsAPNGOfTheCapturedSizeNamedAfterTheEntryAndPreviewed) {
  loadEntry("/media/Holiday 2019.mkv");
  auto image = picture(64, 36, pal::Color::blueColor());
  // The name carries the time of capture, which the test cannot know exactly, so readings before
  // and after the delivery bracket it.
  const long before = nowMilliseconds();
  deliver(pal::Value(image));
  const long after = nowMilliseconds();

  const auto files = filesIn(folder.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  const std::string prefix = "Holiday 2019_";
  // Searching backwards from position 0 can match at the start alone, so this is a prefix check.
  ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
  ASSERT_EQ(name.substr(name.size() - 4), ".png");
  // Cuts off the 13 characters of the prefix and the 4 of ".png". For "Holiday
  // 2019_1700000000123.png", 30 characters long, this takes the 13 characters from position 13,
  // the milliseconds.
  const long ms = std::stol(name.substr(prefix.size(), name.size() - prefix.size() - 4));
  EXPECT_GE(ms, before);
  EXPECT_LE(ms, after);

  auto decoded = decodeFile(files[0]);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 64);
  EXPECT_EQ(decoded->height(), 36);
  // PNG is lossless, so the file must give back the captured pixels exactly, not merely a picture
  // of the same size.
  EXPECT_EQ(decoded->pixels(), image->pixels());

  EXPECT_TRUE(previewShown());
  const auto& preview = controller->windowController();
  EXPECT_EQ(preview->imageView()->image(), image);
  EXPECT_EQ(preview->filePath(), files[0].string());
  EXPECT_EQ(preview->tipLabel()->stringValue(), "Screenshot saved. Click to show it");
}

// Both names carry wall-clock milliseconds. If the two pictures fall into the same millisecond the
// second takes a numbered name, and otherwise the numbers differ; the checks hold in both cases.
TEST_F(ScreenShotTest, TwoPicturesOfTheSameEntryLeaveTwoFilesAndTheFirstUntouched) {
  loadEntry("/media/Same.mp4");
  deliver(pal::Value(picture(8, 8, pal::Color::redColor())));
  const auto first = filesIn(folder.path());
  ASSERT_EQ(first.size(), 1u);
  const std::string firstBytes = testsupport::readFile(first[0]);
  deliver(pal::Value(picture(10, 6, pal::Color::greenColor())));
  const auto both = filesIn(folder.path());
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(testsupport::readFile(first[0]), firstBytes);
  // The new file is whichever entry is not the first one, so the check does not depend on how the
  // two names sort.
  EXPECT_EQ(controller->windowController()->filePath(), (both[0] == first[0] ? both[1] : both[0]).string());
  auto second = decodeFile(controller->windowController()->filePath());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width(), 10);
}

TEST_F(ScreenShotTest, PasteboardModeCopiesThePictureAndShowsNoPreview) {
  setPreference(KVPPreferenceScreenShotPictureSaveMethod, std::int64_t{0});
  loadEntry("/media/Clip.mov");
  const auto& pasteboard = KVPPScreenShotController::generalPasteboard();
  // Old content is put on the pasteboard before the change count is read. The checks below then
  // show that the picture replaces it: one item, with PNG as its sole type.
  pasteboard->setFileNames({"/tmp/old"});
  const int changes = pasteboard->changeCount();
  auto image = picture(20, 12);
  deliver(pal::Value(image));

  EXPECT_GT(pasteboard->changeCount(), changes);
  ASSERT_EQ(pasteboard->pasteboardItems().size(), 1u);
  EXPECT_EQ(pasteboard->types(), std::vector<std::string>{KVPPScreenShotController::kPasteboardTypePNG});
  auto png = pasteboard->propertyListForType(KVPPScreenShotController::kPasteboardTypePNG);
  ASSERT_TRUE(png && png->asBytes());
  auto decoded = pal::PNGCodec::decode(*png->asBytes());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 20);
  EXPECT_EQ(decoded->height(), 12);
  EXPECT_EQ(desktop->clipboardWrites,
            std::vector<std::vector<std::string>>{{KVPPScreenShotController::kPasteboardTypePNG}})
      << "the desktop's clipboard gets the picture once";
  EXPECT_TRUE(filesIn(folder.path()).empty());
  EXPECT_FALSE(previewShown());
}

// Each case has one thing wrong, be it the aspect, the action type or the body, so a check the
// controller skipped would show under that case's name.
TEST_F(ScreenShotTest, MessagesThatAreNotAFinishedPictureChangeNothing) {
  loadEntry("/media/Clip.mov");
  const auto& pasteboard = KVPPScreenShotController::generalPasteboard();
  struct Case {
    const char* name;
    pal::Value body;
    unsigned aspect;
    const char* type;
  };
  const Case cases[] = {
      {"will-message", pal::Value(picture(4, 4)), 0, ZNPPlayerScreenshotActionType},
      {"another action", pal::Value(picture(4, 4)), 1, ZNPPlayerPlayActionType},
      {"no body", pal::Value(), 1, ZNPPlayerScreenshotActionType},
      {"text body", pal::Value("picture"), 1, ZNPPlayerScreenshotActionType},
      {"object body", pal::Value(std::static_pointer_cast<pal::Object>(std::make_shared<pal::View>())), 1,
       ZNPPlayerScreenshotActionType},
  };
  // Runs the table under both save methods, since the copying and the writing path must each
  // ignore these messages.
  for (std::int64_t method : {0, 1}) {
    setPreference(KVPPreferenceScreenShotPictureSaveMethod, method);
    for (const Case& c : cases) {
      const int changes = pasteboard->changeCount();
      deliver(c.body, c.aspect, c.type);
      EXPECT_EQ(pasteboard->changeCount(), changes) << c.name;
      EXPECT_TRUE(desktop->clipboardWrites.empty()) << c.name;
      EXPECT_TRUE(filesIn(folder.path()).empty()) << c.name;
      EXPECT_FALSE(previewShown()) << c.name;
    }
  }
}

TEST_F(ScreenShotTest, AnUnknownSaveMethodDoesNothing) {
  loadEntry("/media/Clip.mov");
  const auto& pasteboard = KVPPScreenShotController::generalPasteboard();
  // The values on either side of the two known methods, 0 and 1.
  for (std::int64_t method : {2, -1}) {
    setPreference(KVPPreferenceScreenShotPictureSaveMethod, method);
    const int changes = pasteboard->changeCount();
    deliver(pal::Value(picture(4, 4)));
    EXPECT_EQ(pasteboard->changeCount(), changes) << method;
    EXPECT_TRUE(filesIn(folder.path()).empty()) << method;
    EXPECT_FALSE(previewShown()) << method;
  }
}

TEST_F(ScreenShotTest, TheFirstPictureSavedMakesTheFolder) {
  loadEntry("/media/Clip.mov");
  // Neither of the two levels exists yet, so the whole chain has to be created and not just the
  // last folder.
  const std::filesystem::path made = folder / "Pictures" / "KivoPlayer";
  setPreference(KVPPreferenceScreenShotPicturePath, made.string());
  ASSERT_FALSE(std::filesystem::exists(made));
  deliver(pal::Value(picture(4, 4)));
  // Listing a folder that does not exist throws, so this line also proves that the folder was
  // made.
  EXPECT_EQ(filesIn(made).size(), 1u);
  EXPECT_TRUE(previewShown());
}

TEST_F(ScreenShotTest, AFileThatCannotBeWrittenIsNotPreviewed) {
  loadEntry("/media/Clip.mov");
  struct Case {
    const char* name;
    pal::Value folder;
  };
  // The plain file blocks the first two cases: it cannot have a subfolder, and it cannot be a
  // folder itself. It also accounts for the one entry counted after each case.
  const std::string plain = testsupport::writeFile(folder / "plain", "x").string();
  const Case cases[] = {
      {"a folder below a file", pal::Value(plain + "/sub")},
      {"a file, not a folder", pal::Value(plain)},
      {"no folder preference", pal::Value()},
      {"empty folder preference", pal::Value(std::string())},
  };
  for (const Case& c : cases) {
    setPreference(KVPPreferenceScreenShotPicturePath, c.folder);
    deliver(pal::Value(picture(4, 4)));
    EXPECT_FALSE(previewShown()) << c.name;
    // The listing covers folders as well as files, so a stray subfolder left by a failed save
    // would fail this too.
    EXPECT_EQ(filesIn(folder.path()).size(), 1u) << c.name << ": only the plain file";
  }
}

TEST_F(ScreenShotTest, APictureFinishedOnAnotherThreadIsHandledOnTheMainQueue) {
  loadEntry("/media/Thread.mkv");
  std::thread engine([&] { deliver(pal::Value(picture(6, 6))); });
  // After the join the delivery has returned and its message reference and temporary actor are
  // gone. The empty folder then shows that nothing was written on the engine's thread, and the
  // queued work must hold on to whatever it needs itself.
  engine.join();
  EXPECT_TRUE(filesIn(folder.path()).empty());
  drainMainQueue();
  ASSERT_EQ(filesIn(folder.path()).size(), 1u);
  EXPECT_TRUE(previewShown());
}

// Counted from the first picture, the second arrives at 3 s and restarts the wait. The preview is
// still in place at 7.9 s, starts sliding at 8 s and closes at 9 s, once the one-second slide has
// ended.
TEST_F(ScreenShotTest, ThePreviewSlidesAwayFiveSecondsAfterTheLatestPictureAndComesBackInPlace) {
  loadEntry("/media/Slide.mkv");
  deliver(pal::Value(picture(4, 4, pal::Color::redColor())));
  auto window = controller->windowController()->window();
  // Taken while the preview rests in its place, as the frame to which it has to return after each
  // slide.
  const pal::Rect home = window->screenFrame();
  const pal::Rect screen = KVPScreenWindow::mainScreenVisibleFrame();

  clock.advance(3s);
  auto second = picture(4, 4, pal::Color::greenColor());
  deliver(pal::Value(second));
  EXPECT_EQ(controller->windowController()->imageView()->image(), second);
  clock.advance(4900ms);  // the first picture's five seconds are long past
  EXPECT_TRUE(window->isOnScreen());
  EXPECT_EQ(window->screenFrame(), home);

  clock.advance(100ms);  // five seconds after the second picture: sliding out to the right
  EXPECT_TRUE(window->isOnScreen());
  // The frame reports the end of the slide as soon as the slide starts. The target lies one window
  // width beyond the right edge: with a visible frame ending at x 1440 and a window 200 wide, x
  // would be 1640. Height and vertical position do not change.
  EXPECT_EQ(window->screenFrame(),
            (pal::Rect{screen.maxX() + home.size.width, home.origin.y, home.size.width, home.size.height}));
  clock.advance(999ms);
  EXPECT_TRUE(window->isOnScreen());
  clock.advance(1ms);
  // The slide ends on the clock, but the closing goes through the main queue, so the window counts
  // as gone only after the drain.
  drainMainQueue();
  EXPECT_FALSE(window->isOnScreen());
  // The frame is put back while the window is hidden; otherwise the next picture would appear
  // beyond the edge of the screen.
  EXPECT_EQ(window->screenFrame(), home);

  deliver(pal::Value(picture(4, 4)));
  EXPECT_TRUE(window->isOnScreen());
  EXPECT_EQ(window->screenFrame(), home);
}

TEST_F(ScreenShotTest, ClickingThePreviewRevealsTheFileAndClosesIt) {
  loadEntry("/media/Reveal.mkv");
  deliver(pal::Value(picture(4, 4)));
  const auto& preview = controller->windowController();
  auto window = preview->window();
  const pal::Rect home = window->screenFrame();
  const pal::Rect button = preview->button()->frame();
  // The centre of the button's frame is used as a window point, which relies on the button's
  // superview starting at the window's origin.
  const pal::Point centre{button.midX(), button.midY()};
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, centre, 0, 1));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, centre, 0, 1.1));
  EXPECT_EQ(revealed, std::vector<std::string>{preview->filePath()});
  EXPECT_FALSE(window->isOnScreen());
  // The pending timer still runs out and slides the closed window; it stays closed and keeps its place.
  clock.advance(6s);
  drainMainQueue();
  EXPECT_FALSE(window->isOnScreen());
  EXPECT_EQ(window->screenFrame(), home);
}

TEST_F(ScreenShotTest, TheControllerGoingAwayClosesThePreview) {
  loadEntry("/media/Gone.mkv");
  deliver(pal::Value(picture(4, 4)));
  // This reference keeps the window alive past the controller, so it can still be asked whether it
  // is on screen.
  auto window = controller->windowController()->window();
  ASSERT_TRUE(window->isOnScreen());
  // Drops the fixture's reference. The preview closes only if this was the last one, so the
  // player's bus must not keep the controller alive.
  controller.reset();
  EXPECT_FALSE(window->isOnScreen());
}

}  // namespace
