// The application's preferences window: the first values the router seeds, the page items and their
// factories, the pages laid out in toolbar order, and the keyboard shortcut that opens the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/KVPAppPreferenceRouter.h"
#include "KVPPlatform/GUIs/Preferences/KVPPicturePreferenceItem.h"
#include "KVPPlatform/GUIs/Preferences/KVPPlayerPreferenceItem.h"
#include "KVPPlatform/GUIs/Preferences/KVPPreferencesDefaults.h"
#include "KVPPlatform/GUIs/Preferences/KVPSystemPreferenceItem.h"
#include "MZRPreferences/MZRLocalEventMonitor.h"
#include "MZRPreferences/MZRPreferenceItemSet.h"
#include "MZRPreferences/MZRPreferenceRouter.h"
#include "pal/system/StandardFolders.h"

namespace {

// Reads from the process-wide storage manager, so a test sees what the router wrote through it. A
// key with no value comes back as a null pal::Value, not as false or 0, which is how a test tells
// "absent" from "off".
pal::Value stored(const std::string& key) {
  return KVPPStorageManager::shared()->preferenceValueForKey(key);
}

void store(const std::string& key, pal::Value value) {
  KVPPStorageManager::shared()->setPreferenceValue(value, key);
}

// Each test starts with no preferences window registered with the framework and leaves none behind.
class PreferenceRouter : public ::testing::Test {
 protected:
  // Copied here, in the initialiser list, because the constructor body then empties the
  // framework's list. The destructor puts this copy back. The emptying matters to startUp(), which
  // accepts a list of exactly one assembler.
  PreferenceRouter() : saved_(MZRPreferenceRouter::defaultRouter()->allPreferenceDefaults()) {
    MZRPreferenceRouter::defaultRouter()->setPreferenceDefaults({});
    // No seeded value is there yet, even when an earlier test in this process stored one.
    for (const char* key :
         {KVPPreferenceMinimizeStopPlay, KVPPreferenceFileAssociation, KVPPreferencePlayerWindowMode,
          KVPPreferencePlayerDragFileClearList, KVPPreferencePlayerRecordEndDuration,
          KVPPreferencePlayerSliderShowPreview, KVPPreferenceScreenShotPicturePath,
          KVPPreferenceScreenShotPictureSaveMethod, KVPPreferenceVideoAutoEnhance}) {
      // A null value makes the key count as missing. The storage is shared by the whole process,
      // so a value left by an earlier test would otherwise look like the user's own choice and
      // keep the default from being seeded.
      store(key, pal::Value());
    }
  }
  ~PreferenceRouter() override { MZRPreferenceRouter::defaultRouter()->setPreferenceDefaults(saved_); }

  // Makes the router as start-up does and answers the window assembler it registered.
  static pal::Ref<KVPPreferencesDefaults> startUp() {
    // Constructing the router is the whole start-up: it seeds the values and registers the
    // assembler. This pointer is dropped on return, so what the tests go on using is the assembler
    // held by the framework's router.
    auto router = std::make_shared<KVPAppPreferenceRouter>();
    const auto& all = MZRPreferenceRouter::defaultRouter()->allPreferenceDefaults();
    // Null comes back for any count but one, and also from the cast below if the registered object
    // is of another type. Callers therefore assert on the result before they use it.
    if (all.size() != 1) {
      return nullptr;
    }
    return std::dynamic_pointer_cast<KVPPreferencesDefaults>(all.front());
  }

  // The characters are a comma whatever the key code, so a case varies just the modifiers and the
  // code. An event with command, a comma character and code 44 must be refused, which shows that
  // the match goes by key code and not by text.
  static pal::Event key(unsigned modifiers, std::uint16_t code) {
    return pal::Event::keyEvent(pal::EventType::KeyDown, {0, 0}, modifiers, 0, ",", ",", false, code);
  }

 private:
  std::vector<pal::Ref<MZRPreferenceDefaults>> saved_;
};

// Joined to the Pictures path by string concatenation, hence the leading slash. With the path
// operator / a part that starts with a slash would replace the Pictures path instead of extending
// it.
const std::string kScreenShotFolder = "/KivoPlayer";

}  // namespace

TEST_F(PreferenceRouter, SeedsEveryMissingValueWithItsDefault) {
  // Clears a folder left from earlier, so that the last check of this test can tell that start-up
  // itself made none.
  std::filesystem::remove_all(pal::StandardFolders::picturesDirectory() + kScreenShotFolder);
  ASSERT_NE(startUp(), nullptr);
  struct Case {
    const char* key;
    pal::Value value;
  };
  const std::vector<Case> cases{
      {KVPPreferenceMinimizeStopPlay, pal::Value(false)},
      {KVPPreferenceFileAssociation, pal::Value(false)},
      {KVPPreferencePlayerWindowMode, pal::Value(0)},
      {KVPPreferencePlayerDragFileClearList, pal::Value(false)},
      {KVPPreferencePlayerRecordEndDuration, pal::Value(true)},
      {KVPPreferencePlayerSliderShowPreview, pal::Value(true)},
      {KVPPreferenceScreenShotPicturePath,
       pal::Value(pal::StandardFolders::picturesDirectory() + kScreenShotFolder)},
      {KVPPreferenceScreenShotPictureSaveMethod, pal::Value(1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stored(c.key), c.value) << c.key;
  }
  // Not seeded: its absence reads as off.
  EXPECT_TRUE(stored(KVPPreferenceVideoAutoEnhance).isNull());
  // Only named: the first screenshot saved makes the folder.
  EXPECT_FALSE(std::filesystem::exists(pal::StandardFolders::picturesDirectory() + kScreenShotFolder));
}

TEST_F(PreferenceRouter, KeepsStoredValuesButResetsTheScreenshotFolderAtEveryStart) {
  // These values differ from the defaults (2 against 0, true against false, false against true, 0
  // against 1), so an overwrite would show. The stored false and 0 matter most: seeding must ask
  // whether a value is absent, not whether it reads as off.
  store(KVPPreferencePlayerWindowMode, pal::Value(2));
  store(KVPPreferenceMinimizeStopPlay, pal::Value(true));
  store(KVPPreferencePlayerRecordEndDuration, pal::Value(false));
  store(KVPPreferenceScreenShotPictureSaveMethod, pal::Value(0));
  store(KVPPreferenceScreenShotPicturePath, pal::Value("/somewhere/else"));

  ASSERT_NE(startUp(), nullptr);

  EXPECT_EQ(stored(KVPPreferencePlayerWindowMode), pal::Value(2));
  EXPECT_EQ(stored(KVPPreferenceMinimizeStopPlay), pal::Value(true));
  EXPECT_EQ(stored(KVPPreferencePlayerRecordEndDuration), pal::Value(false));
  EXPECT_EQ(stored(KVPPreferenceScreenShotPictureSaveMethod), pal::Value(0));
  EXPECT_EQ(stored(KVPPreferenceScreenShotPicturePath),
            pal::Value(pal::StandardFolders::picturesDirectory() + kScreenShotFolder));
  // A key that is still missing gets its default on this start.
  EXPECT_EQ(stored(KVPPreferencePlayerSliderShowPreview), pal::Value(true));
}

TEST_F(PreferenceRouter, AScreenshotFolderWhosePicturesFolderIsAFileIsStoredAllTheSame) {
  // A plain file where the Pictures folder should be: no folder can be made below it.
  const std::filesystem::path pictures = pal::StandardFolders::picturesDirectory();
  // The parent must exist for the stream below to create its file, and whatever stands at the path
  // must go first, since a directory cannot be opened for writing.
  std::filesystem::create_directories(pictures.parent_path());
  std::filesystem::remove_all(pictures);
  { std::ofstream(pictures) << "not a folder"; }

  ASSERT_NE(startUp(), nullptr);

  EXPECT_FALSE(std::filesystem::is_directory(pictures.string() + kScreenShotFolder));
  // The path is stored as text whether or not it can be used, and the save method is seeded as
  // well, so an unusable folder does not cut the seeding short.
  EXPECT_EQ(stored(KVPPreferenceScreenShotPicturePath), pal::Value(pictures.string() + kScreenShotFolder));
  EXPECT_EQ(stored(KVPPreferenceScreenShotPictureSaveMethod), pal::Value(1));
  // The Pictures folder comes back for the tests that follow in this process.
  std::filesystem::remove(pictures);
  // Works only after the plain file has been removed: a directory cannot be created where a file
  // of that name stands.
  std::filesystem::create_directories(pictures);
}

TEST_F(PreferenceRouter, ItemClassesAreRegisteredAndAnswerOnlyForTheirOwnPage) {
  const auto registered = MZRPreferenceRouter::allRegisterPreferenceClasses();
  struct Case {
    MZRPreferenceItemClass* cls;
    const char* page;
  };
  const std::vector<Case> classes{
      {KVPSystemPreferenceItem::preferenceItemClass(), "KVPPreferenceAppDefaultsKeySystem"},
      {KVPPlayerPreferenceItem::preferenceItemClass(), "KVPPreferenceAppDefaultsKeyPlayer"},
      {KVPPicturePreferenceItem::preferenceItemClass(), "KVPPreferenceAppDefaultsKeyPicture"}};
  // Three classes against four pages give twelve pairs, of which three must make an item. The last
  // page belongs to no class, so a factory that answers for unknown pages is caught too.
  const std::vector<std::string> pages{"KVPPreferenceAppDefaultsKeySystem",
                                       "KVPPreferenceAppDefaultsKeyPlayer",
                                       "KVPPreferenceAppDefaultsKeyPicture", "SomeOtherPage"};
  for (const auto& c : classes) {
    ASSERT_NE(c.cls, nullptr);
    // The search compares addresses, so preferenceItemClass() has to return the very object that
    // was registered, not an equal one.
    EXPECT_NE(std::find(registered.begin(), registered.end(), c.cls), registered.end()) << c.cls->name();
    for (const auto& page : pages) {
      auto item = c.cls->preferenceItemForManagerIdentifier("KVPPreferencesDefaultManagerIdentifier", page);
      if (page == c.page) {
        ASSERT_NE(item, nullptr) << c.cls->name();
        EXPECT_EQ(item->identifier(), page);
        // The weight comes from the factory here. An item made with initWithWeight() carries the
        // number its caller passes instead, as the next test shows with 7.
        EXPECT_EQ(item->weight(), 200u);
        EXPECT_EQ(item->className(), c.cls->name());
      } else {
        EXPECT_EQ(item, nullptr) << c.cls->name() << " for " << page;
      }
    }
    // Both identifiers have to match: a class refuses even its own page when the manager belongs
    // to another window.
    EXPECT_EQ(c.cls->preferenceItemForManagerIdentifier("AnotherWindow", c.page), nullptr) << c.cls->name();
  }
}

TEST_F(PreferenceRouter, AnItemLoadsItsPageViewOnFirstUse) {
  auto item = KVPPlayerPreferenceItem::initWithWeight(7);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->preferenceViewController(), nullptr);
  EXPECT_EQ(item->weight(), 7u);
  // Checked before preferenceView(), because that call is what loads the view. Making the item and
  // asking for its controller or weight must leave it unloaded.
  EXPECT_FALSE(item->viewLoaded());
  pal::Ref<pal::View> view = item->preferenceView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(item->viewLoaded());
  EXPECT_EQ(view, item->preferenceViewController()->view());
  EXPECT_EQ(item->preferenceView(), view);
  // The page controller was loaded: its controls show the stored values.
  EXPECT_NE(item->preferenceViewController()->videoAdaptWindowButton(), nullptr);
}

TEST_F(PreferenceRouter, ShowingTheWindowLaysOutThreePagesInToolbarOrderWithOneItemEach) {
  auto defaults = startUp();
  ASSERT_NE(defaults, nullptr);
  // Start-up registers the assembler but builds no pages yet; that waits for the first showing.
  EXPECT_FALSE(defaults->didLoad());
  defaults->showPreferenceWindow(nullptr);

  struct Page {
    std::string identifier;
    std::string label;
    std::string itemClass;
  };
  const std::vector<Page> expected{
      {"KVPPreferenceAppDefaultsKeySystem", "General", "KVPSystemPreferenceItem"},
      {"KVPPreferenceAppDefaultsKeyPlayer", "Play", "KVPPlayerPreferenceItem"},
      {"KVPPreferenceAppDefaultsKeyPicture", "Screenshots", "KVPPicturePreferenceItem"},
  };
  // An assertion, not an expectation, since the loop indexes one set for each expected page.
  ASSERT_EQ(defaults->numberOfPreferenceItemSet(), expected.size());
  std::vector<std::string> identifiers;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto page = defaults->preferenceItemSetAtIndex(i);
    EXPECT_EQ(page->identifier(), expected[i].identifier);
    EXPECT_EQ(page->toolbarItem()->label(), expected[i].label);
    // Stops the test on an empty set, where front() on the next line would be undefined.
    ASSERT_EQ(page->allItems().size(), 1u) << expected[i].identifier;
    EXPECT_EQ(page->allItems().front()->className(), expected[i].itemClass);
    identifiers.push_back(expected[i].identifier);
  }
  // Compares whole vectors, so a page that is missing, extra or out of order in the toolbar fails
  // here even when the item sets are right.
  EXPECT_EQ(defaults->preferenceWindowController()->toolbarItemIdentifiers(), identifiers);
  EXPECT_TRUE(defaults->preferenceWindowController()->window()->isVisible());
  EXPECT_EQ(defaults->preferenceManager()->identifier(), "KVPPreferencesDefaultManagerIdentifier");

  // Showing it again builds nothing twice.
  defaults->showPreferenceWindow(nullptr);
  EXPECT_EQ(defaults->numberOfPreferenceItemSet(), expected.size());
  EXPECT_EQ(defaults->preferenceItemSetAtIndex(0)->allItems().size(), 1u);
}

TEST_F(PreferenceRouter, CommandCommaOpensTheWindowWhateverElseIsHeld) {
  struct Case {
    const char* what;
    unsigned modifiers;
    std::uint16_t keyCode;
    bool opens;
  };
  const unsigned command = kMZRCommandModifierFlag;
  const std::vector<Case> cases{
      {"comma alone", 0, KVPPreferencesDefaults::kCommaKeyCode, false},
      {"command and another key", command, 44, false},
      {"shift and comma", pal::EventModifierFlagShift, KVPPreferencesDefaults::kCommaKeyCode, false},
      {"command and comma", command, KVPPreferencesDefaults::kCommaKeyCode, true},
      {"command, shift and comma", command | pal::EventModifierFlagShift,
       KVPPreferencesDefaults::kCommaKeyCode, true},
  };
  for (const auto& c : cases) {
    // A fresh assembler for each case: once a window has been shown, didLoad() and the visibility
    // check would stay true and spoil a later case that expects no window.
    auto defaults = startUp();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->canAcceptEvent(key(c.modifiers, c.keyCode)), c.opens) << c.what;
    // Through the application's key monitor; the key goes on to the application either way.
    EXPECT_TRUE(MZRLocalEventMonitor::dispatch(key(c.modifiers, c.keyCode)).has_value()) << c.what;
    // The loaded check comes first so that, through short-circuiting, window() is asked only of a
    // controller whose window is loaded.
    EXPECT_EQ(defaults->preferenceWindowController()->isWindowLoaded() &&
                  defaults->preferenceWindowController()->window()->isVisible(),
              c.opens)
        << c.what;
    EXPECT_EQ(defaults->didLoad(), c.opens) << c.what;
    // Empties the list again, since startUp() in the next round must find exactly one assembler.
    MZRPreferenceRouter::defaultRouter()->setPreferenceDefaults({});
  }
}
