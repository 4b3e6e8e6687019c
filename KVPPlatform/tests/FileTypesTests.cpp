// Supported file types: the category list from the table overlaid by the stored state, the write-back, the
// reset, the association rules of one extension against a recording desktop, and the GIO desktop itself in
// the test's own XDG folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/System/KVPPlayerSupportFileClassify.h"
#include "KVPPlatform/GUIs/Preferences/System/MZRLaunchServicesWrapper.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace {

// A desktop that records every change: extension "<x>" has MIME type "type/<x>" unless it is "unknown".
class RecordingDesktop : public MZRLaunchServicesWrapper::Backend {
 public:
  // The single refused name lets a test reach the path where an extension has no MIME type and so
  // cannot be registered.
  std::optional<std::string> mimeTypeForExtension(const std::string& extension) override {
    if (extension == "unknown") {
      return std::nullopt;
    }
    return "type/" + extension;
  }
  // The lookup uses find, so a query adds no entry to the map; a type the test did not list has no
  // handlers at all.
  std::vector<std::string> handlersForMimeType(const std::string& mimeType) override {
    auto it = handlers.find(mimeType);
    return it == handlers.end() ? std::vector<std::string>() : it->second;
  }
  std::optional<std::string> defaultHandlerForMimeType(const std::string& mimeType) override {
    auto it = defaults.find(mimeType);
    // The explicit optional gives both branches a common type; nullopt and a plain string have
    // none.
    return it == defaults.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  // The call is logged before the default changes, and a repeated call is logged again, so calls
  // shows redundant registrations too. Later queries answer with the new default, but handlers is
  // left as the test filled it.
  bool setDefaultHandler(const std::string& mimeType, const std::string& desktopId) override {
    calls.push_back(mimeType + "=" + desktopId);
    defaults[mimeType] = desktopId;
    return true;
  }

  std::map<std::string, std::vector<std::string>> handlers;
  std::map<std::string, std::string> defaults;
  // Entries read "<mime type>=<desktop id>" in call order, for example "type/mkv=first.desktop".
  std::vector<std::string> calls;
};

// A main bundle of its own whose table the test writes.
class TableBundle {
 public:
  explicit TableBundle(const pal::Value& table) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive a change of the environment.
    const char* old = std::getenv(pal::Bundle::kRootEnvironmentVariable);
    previous_ = old ? std::optional<std::string>(old) : std::nullopt;
    std::filesystem::create_directories(dir_ / "resources");
    pal::PropertyList::writeFile(dir_ / "resources" / "KVPSupportFile.plist", table,
                                 pal::PropertyListFormat::Xml);
    setenv(pal::Bundle::kRootEnvironmentVariable, dir_.path().c_str(), 1);
  }
  // A variable that was unset before must be unset again, which is not the same as setting it to
  // an empty string. The body runs before dir_ is destroyed, so the variable stops naming the
  // folder first.
  ~TableBundle() {
    if (previous_) {
      setenv(pal::Bundle::kRootEnvironmentVariable, previous_->c_str(), 1);
    } else {
      unsetenv(pal::Bundle::kRootEnvironmentVariable);
    }
  }

 private:
  testsupport::TempDir dir_{"file-types-bundle"};
  std::optional<std::string> previous_;
};

// Serves as table row, stored state and expected result alike. Tests compare whole values, so a
// key added to or dropped from the stored form makes those comparisons fail.
pal::Value entry(const std::string& name, int type, bool selected, bool valid) {
  return pal::Value(pal::Dictionary{{"name", pal::Value(name)},
                                    {"type", pal::Value(type)},
                                    {"selected", pal::Value(selected)},
                                    {"valid", pal::Value(valid)}});
}

pal::Value category(const std::string& title, pal::Array items) {
  return pal::Value(
      pal::Dictionary{{"classifyName", pal::Value(title)}, {"items", pal::Value(std::move(items))}});
}

// The backend, the preference store and the built list are shared by the whole process, so each
// test starts by bringing them to a known state and ends by resetting the list and restoring the
// backend.
class FileTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder goes in first, so that anything the next two steps trigger reaches it and not
    // the real desktop.
    previousBackend_ = MZRLaunchServicesWrapper::setBackend(desktop_);
    setAssociations(false);
    KVPPlayerSupportFileClassify::resetSupportFile();
  }
  void TearDown() override {
    // The reset runs while a recorder is still installed; the earlier backend returns last.
    KVPPlayerSupportFileClassify::resetSupportFile();
    MZRLaunchServicesWrapper::setBackend(previousBackend_);
  }
  static void setAssociations(bool on) {
    KVPPStorageManager::shared()->setPreferenceValue(pal::Value(on), KVPPreferenceFileAssociation);
  }
  // Gives a null value after a reset and a dictionary keyed by extension once the list has been
  // built.
  static pal::Value stored() {
    return KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceFileAssociationSupportFiles);
  }
  // Call this before defaultSupportFile: the list is cached once built, so state stored later is
  // not picked up until a reset.
  static void store(pal::Dictionary state) {
    KVPPStorageManager::shared()->setPreferenceValue(pal::Value(std::move(state)),
                                                     KVPPreferenceFileAssociationSupportFiles);
  }
  std::string me() const { return MZRLaunchServicesWrapper::myDesktopId(); }

  std::shared_ptr<RecordingDesktop> desktop_ = std::make_shared<RecordingDesktop>();
  std::shared_ptr<MZRLaunchServicesWrapper::Backend> previousBackend_;
};

}  // namespace

// No TableBundle here, so the table comes from the bundle the test process was started with.
TEST_F(FileTypes, TheShippedTableListsVideoAndAudioCategoriesAndIsStoredBack) {
  auto classifies = KVPPlayerSupportFileClassify::defaultSupportFile();
  ASSERT_EQ(classifies.size(), 2u);
  std::size_t count = 0;
  for (const auto& classify : classifies) {
    EXPECT_FALSE(classify->classifyName().empty());
    count += classify->fileTypeItems().size();
  }
  EXPECT_EQ(classifies[0]->fileTypeItems().front()->type(), 0);
  EXPECT_EQ(classifies[1]->fileTypeItems().front()->type(), 1);
  ASSERT_TRUE(stored().isDictionary());
  // The stored dictionary has one key per extension, so its size equals the sum of the items only
  // as long as no extension stands in two categories.
  EXPECT_EQ(stored().asDictionary()->size(), count);
  // Both sides are references, so equality means the same object came back and not an equal copy.
  EXPECT_EQ(KVPPlayerSupportFileClassify::defaultSupportFile()[0], classifies[0]) << "cached";
}

TEST_F(FileTypes, StoredStateWinsForListedExtensionsAndVanishesForOthers) {
  // mkv stands in both categories with opposite flags, to show what happens to a duplicate.
  TableBundle bundle(pal::Value(
      pal::Array{category("Video", {entry("mkv", 0, true, false), entry("mp4", 0, true, false)}),
                 category("Audio", {entry("mp3", 1, true, false), entry("mkv", 1, false, true)})}));
  // The stored mp4 differs from the table in type, selected and valid, so each check below can
  // tell the two sources apart; "old" is in no category.
  store({{"mp4", entry("mp4", 1, false, true)}, {"old", entry("old", 0, true, true)}});

  auto classifies = KVPPlayerSupportFileClassify::defaultSupportFile();
  ASSERT_EQ(classifies.size(), 2u);
  auto mp4 = classifies[0]->fileTypeItemForName("mp4");
  ASSERT_TRUE(mp4);
  EXPECT_EQ(mp4->type(), 1) << "the stored type is kept";
  EXPECT_FALSE(mp4->selected());
  EXPECT_TRUE(mp4->valid());
  // The duplicate stays two separate items: the one under Video keeps its ticked flag although the
  // one under Audio is unticked. They merge only in the stored dictionary.
  EXPECT_TRUE(classifies[0]->fileTypeItemForName("mkv")->selected()) << "new in the table: table values";
  EXPECT_FALSE(classifies[0]->fileTypeItemForName("missing"));

  const pal::Value state = stored();
  ASSERT_TRUE(state.isDictionary());
  // The four table rows give three keys, mkv, mp4 and mp3, because the second mkv overwrites the
  // first and "old" is dropped.
  EXPECT_EQ(state.asDictionary()->size(), 3u);
  EXPECT_TRUE(state["old"].isNull()) << "extensions the table no longer lists disappear";
  EXPECT_EQ(state["mkv"], entry("mkv", 1, false, true)) << "the later category wins";
  EXPECT_EQ(state["mp4"], entry("mp4", 1, false, true));
  EXPECT_TRUE(desktop_->calls.empty()) << "associations are off";
}

TEST_F(FileTypes, AResetGoesBackToTheTableAndTheNextBuildStoresItAgain) {
  TableBundle bundle(pal::Value(pal::Array{category("Video", {entry("mkv", 0, true, false)})}));
  store({{"mkv", entry("mkv", 0, false, true)}});
  EXPECT_FALSE(KVPPlayerSupportFileClassify::defaultSupportFile()[0]->fileTypeItems()[0]->selected());
  KVPPlayerSupportFileClassify::resetSupportFile();
  // This must be checked before the next defaultSupportFile call, since building the list fills
  // the stored state again.
  EXPECT_TRUE(stored().isNull());
  // The list is fetched anew, because the reset also drops the cached one. The item now has the
  // table's true and false, not the stored false and true.
  auto item = KVPPlayerSupportFileClassify::defaultSupportFile()[0]->fileTypeItems()[0];
  EXPECT_TRUE(item->selected());
  EXPECT_FALSE(item->valid());
  EXPECT_EQ(stored()["mkv"], entry("mkv", 0, true, false));
}

TEST_F(FileTypes, AMissingTableGivesAnEmptyListAndAnEmptyStoredDictionary) {
  // The file exists, but its root is a string where a list is expected. The result is an empty
  // list, and an empty dictionary is stored rather than nothing.
  TableBundle bundle(pal::Value("not a list"));
  EXPECT_TRUE(KVPPlayerSupportFileClassify::defaultSupportFile().empty());
  ASSERT_TRUE(stored().isDictionary());
  EXPECT_TRUE(stored().asDictionary()->empty());
}

TEST_F(FileTypes, StoredChosenExtensionsAreRegisteredWhenTheListIsBuiltWithAssociationsOn) {
  TableBundle bundle(pal::Value(pal::Array{category(
      "Video", {entry("mkv", 0, true, false), entry("avi", 0, true, false), entry("mov", 0, true, true)})}));
  // The stored avi is unticked although the table ticks it, so its absence from the calls shows
  // that the stored choice decides. mov is ticked but already valid and needs no call.
  store({{"mkv", entry("mkv", 0, true, false)},
         {"avi", entry("avi", 0, false, false)},
         {"mov", entry("mov", 0, true, true)}});
  // The switch has to be on before the list is built, because the registration under test happens
  // during the build.
  setAssociations(true);
  auto items = KVPPlayerSupportFileClassify::defaultSupportFile()[0]->fileTypeItems();
  EXPECT_EQ(desktop_->calls, std::vector<std::string>{"type/mkv=" + me()});
  EXPECT_TRUE(items[0]->valid());
  EXPECT_FALSE(items[1]->valid());
  // The stored mkv began as not valid, so the state is written back with the outcome of the
  // registration.
  EXPECT_TRUE(stored()["mkv"]["valid"].boolValue());
}

// Each row runs against its own recorder. With associations off, only the choice changes, and
// valid keeps its old value even after an untick. With them on, valid follows what the desktop
// accepted: with handlers self, first.desktop and second.desktop, self is passed over and
// first.desktop gets the role; with self alone there is nobody to take it, so no call is made and
// valid stays true.
TEST_F(FileTypes, TickingChangesTheChoiceAndOnlyWithAssociationsOnTheDesktop) {
  struct Case {
    const char* name;
    bool associations;
    bool validBefore;
    bool tick;
    std::vector<std::string> handlers;  // of type/mkv
    std::vector<std::string> calls;
    bool validAfter;
  };
  const std::string self = MZRLaunchServicesWrapper::myDesktopId();
  const std::vector<Case> cases = {
      {"off: tick", false, false, true, {}, {}, false},
      {"off: untick a valid one", false, true, false, {"other.desktop"}, {}, true},
      {"on: tick", true, false, true, {}, {"type/mkv=" + self}, true},
      {"on: tick an already valid one", true, true, true, {}, {}, true},
      {"on: untick hands the role to the first other handler",
       true,
       true,
       false,
       {self, "first.desktop", "second.desktop"},
       {"type/mkv=first.desktop"},
       false},
      {"on: untick with no other handler keeps the role", true, true, false, {self}, {}, true},
  };
  for (const auto& c : cases) {
    auto desktop = std::make_shared<RecordingDesktop>();
    desktop->handlers["type/mkv"] = c.handlers;
    if (c.validBefore) {
      // Seeds the desktop to agree with the item's valid flag, so both say that this application
      // holds the role.
      desktop->defaults["type/mkv"] = self;
    }
    MZRLaunchServicesWrapper::setBackend(desktop);
    setAssociations(c.associations);
    // The item starts with the opposite choice, so setSelected makes a real change in each case.
    auto item = KVPPlayerSupportFileType::initWithName("mkv", 0, !c.tick, c.validBefore);
    item->setSelected(c.tick);
    EXPECT_EQ(item->selected(), c.tick) << c.name;
    EXPECT_EQ(desktop->calls, c.calls) << c.name;
    EXPECT_EQ(item->valid(), c.validAfter) << c.name;
  }
}

TEST_F(FileTypes, TheMasterSwitchBindsExactlyTheChosenExtensions) {
  auto chosen = KVPPlayerSupportFileType::initWithName("mkv", 0, true, false);
  auto unchosen = KVPPlayerSupportFileType::initWithName("avi", 0, false, false);
  auto unknown = KVPPlayerSupportFileType::initWithName("unknown", 0, true, false);
  // The braces copy the references, not the items, so the flags checked below are the ones changed
  // here. The stored switch is still off from SetUp: unlike setSelected, appBindFile acts
  // regardless of it.
  for (auto& item : {chosen, unchosen, unknown}) {
    item->appBindFile(true);
  }
  EXPECT_EQ(desktop_->calls, std::vector<std::string>{"type/mkv=" + me()});
  EXPECT_TRUE(chosen->valid());
  EXPECT_FALSE(unchosen->valid());
  EXPECT_FALSE(unknown->valid()) << "an extension without a MIME type cannot be registered";

  // The recorder does not add handlers when a default is set, so the candidates must be listed
  // before the release. Putting this application first checks that it is skipped.
  desktop_->handlers["type/mkv"] = {me(), "other.desktop"};
  chosen->appBindFile(false);
  EXPECT_FALSE(chosen->valid());
  EXPECT_EQ(desktop_->calls.back(), "type/mkv=other.desktop");
}

TEST_F(FileTypes, PreferenceDataAndSynchronizationCarryAllFourValues) {
  auto item = KVPPlayerSupportFileType::initWithPreferenceItem(entry("flac", 1, true, true));
  EXPECT_EQ(pal::Value(item->preferenceData()), entry("flac", 1, true, true));
  // A null value is accepted and gives an empty name, type 0 and both flags false.
  auto empty = KVPPlayerSupportFileType::initWithPreferenceItem(pal::Value());
  EXPECT_EQ(pal::Value(empty->preferenceData()), entry("", 0, false, false));
  // Copies the values from the argument into the receiver; taking over a ticked and valid item
  // makes no desktop call.
  empty->synchronization(*item);
  EXPECT_EQ(pal::Value(empty->preferenceData()), entry("flac", 1, true, true));
  EXPECT_TRUE(desktop_->calls.empty());
}

// The GIO desktop over the XDG folders the test main points at a temporary folder.
TEST(FileTypesDesktop, GioMakesThisApplicationTheViewerAndHandsTheRoleBack) {
  // With no backend set, the wrapper uses the GIO one, which backend() returns further down.
  MZRLaunchServicesWrapper::setBackend(nullptr);
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(dataHome);
  const std::filesystem::path applications = std::filesystem::path(dataHome) / "applications";
  const std::string me = MZRLaunchServicesWrapper::myDesktopId();
  // Writes a minimal desktop entry that claims the Matroska type. GIO ignores an entry whose
  // program cannot be found, so Exec names a common one.
  auto desktopFile = [&](const std::string& id, const std::string& name) {
    testsupport::writeFile(applications / id, "[Desktop Entry]\nType=Application\nName=" + name +
                                                  "\nExec=/bin/true %f\nMimeType=video/x-matroska;\n");
  };
  desktopFile(me, "Player");
  desktopFile("other-viewer.desktop", "Other viewer");
  // GIO learns which applications open a type from the cache that installing desktop files updates.
  testsupport::writeFile(applications / "mimeinfo.cache",
                         "[MIME Cache]\nvideo/x-matroska=" + me + ";other-viewer.desktop;\n");

  EXPECT_EQ(MZRLaunchServicesWrapper::UTIforFileExtension("mkv"), "video/x-matroska");
  EXPECT_FALSE(MZRLaunchServicesWrapper::UTIforFileExtension("no-such-extension-here"));

  // The backend is queried directly, so the checks see what GIO itself reports and not just the
  // wrapper's return value.
  auto backend = MZRLaunchServicesWrapper::backend();
  ASSERT_TRUE(MZRLaunchServicesWrapper::setMyselfAsDefaultApplicationForFileExtension("mkv"));
  EXPECT_EQ(backend->defaultHandlerForMimeType("video/x-matroska"), me);
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(configHome);
  // GIO records default applications in this file, so its presence shows that the change went into
  // the folder named by XDG_CONFIG_HOME.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(configHome) / "mimeapps.list"));

  EXPECT_TRUE(MZRLaunchServicesWrapper::unsetMyselfAsDefaultApplicationForFileExtension("mkv"));
  // The other viewer is the one remaining application that handles the type, so the role can go
  // nowhere else.
  EXPECT_EQ(backend->defaultHandlerForMimeType("video/x-matroska"), "other-viewer.desktop");
  // An id without a desktop file cannot become the default, and the backend reports that as false.
  EXPECT_FALSE(backend->setDefaultHandler("video/x-matroska", "not-installed.desktop"));
}
