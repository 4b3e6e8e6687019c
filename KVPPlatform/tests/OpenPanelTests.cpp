/*
 * Tests which file extensions the media and caption panels allow, how the wrapper configures its
 * platform panel, how chosen URLs turn into files, and which caption files are found beside a
 * media file. The bundle tests write an Info.plist into a temporary folder and set the bundle root
 * variable before they make a panel. The folder tests install a headless backend, answer each
 * sheet through it and drain the main queue before they look at what the handler received. The
 * variable and the backend are shared by the whole process, so both are cleared when a test ends.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>

#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "tests/support/MainQueue.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Builds one entry of the CFBundleDocumentTypes array. An empty list still writes an empty
// extensions array, which is not the same input as an entry without that key. Nothing is escaped,
// so names and extensions must not hold XML markup characters.
std::string documentType(const std::string& name, const std::vector<std::string>& extensions) {
  std::string text = "<dict><key>CFBundleTypeName</key><string>" + name + "</string>";
  text += "<key>CFBundleTypeExtensions</key><array>";
  for (const auto& extension : extensions) {
    text += "<string>" + extension + "</string>";
  }
  return text + "</array></dict>";
}

// Points the main bundle at a folder whose Info.plist holds the given document types.
class BundleWithDocumentTypes {
 public:
  // Takes a run of complete dict elements, since the text is pasted as it stands between the array
  // tags. Keep one object alive at a time: a second would redirect the variable, and the first
  // destructor to run would unset it for both.
  explicit BundleWithDocumentTypes(const std::string& typesXML) {
    testsupport::writeFile(root_ / "resources/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CFBundleDocumentTypes</key><array>" +
                               typesXML + "</array></dict></plist>\n");
    ::setenv(pal::Bundle::kRootEnvironmentVariable, root_.path().c_str(), 1);
  }
  // This body runs before root_ is destroyed, so the variable stops naming the folder first.
  ~BundleWithDocumentTypes() { ::unsetenv(pal::Bundle::kRootEnvironmentVariable); }

 private:
  testsupport::TempDir root_;
};

using testsupport::drainMainQueue;

std::vector<std::string> pathsOf(const std::vector<pal::URL>& urls) {
  std::vector<std::string> paths;
  for (const auto& url : urls) {
    paths.push_back(url.path());
  }
  return paths;
}

// Works on a copy, so the caller's vector keeps its order. It lets a test compare folder contents
// without fixing the order in which they are listed.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Video gives mkv and mp4, the subtitle entry is left out together with its own mkv, the empty
// entry and the one without a list add nothing, and Audio gives mp3 and mp4. The second mp4 stays,
// so repeated extensions are not merged.
TEST(KVPOpenPanel, MediaPanelJoinsEveryTypeButSubtitlesInTypeOrder) {
  BundleWithDocumentTypes bundle(
      documentType("Video", {"mkv", "mp4"}) + documentType("Subtitle Document", {"srt", "mkv"}) +
      documentType("Empty", {}) + "<dict><key>CFBundleTypeName</key><string>No list</string></dict>" +
      documentType("Audio", {"mp3", "mp4"}));
  auto panel = KVPOpenPanel::mediaFileOpenPanel();
  EXPECT_EQ(panel->allowedFileExtensions(), (std::vector<std::string>{"mkv", "mp4", "mp3", "mp4"}));
}

TEST(KVPOpenPanel, MediaPanelWithoutDocumentTypesHasNoFilter) {
  testsupport::TempDir root;
  testsupport::writeFile(
      root / "resources/Info.plist",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n");
  ::setenv(pal::Bundle::kRootEnvironmentVariable, root.path().c_str(), 1);
  auto panel = KVPOpenPanel::mediaFileOpenPanel();
  ::unsetenv(pal::Bundle::kRootEnvironmentVariable);
  EXPECT_TRUE(panel->allowedFileExtensions().empty());
  // The empty list also reaches the platform panel, with no default put in its place.
  EXPECT_TRUE(panel->openPanel()->allowedFileTypes().empty());
}

TEST(KVPOpenPanel, CaptionPanelConfiguresThePlatformPanelOnceForFilesFoldersAndSeveralItems) {
  auto caption = KVPOpenPanel::captionFileOpenPanel();
  // The order counts as well as the content: the caption lookup at the end of these tests expects
  // its results in this order.
  EXPECT_EQ(caption->allowedFileExtensions(),
            (std::vector<std::string>{"ass", "sub", "idx", "srt", "ssa", "sup"}));
  EXPECT_TRUE(caption->allowsMultipleSelection());

  auto platform = caption->openPanel();
  // The sheet test relies on this identity when it compares the window's attached sheet with
  // panel().
  EXPECT_EQ(caption->panel(), platform);
  EXPECT_EQ(platform->allowedFileTypes(), caption->allowedFileExtensions());
  EXPECT_TRUE(platform->canChooseFiles());
  EXPECT_TRUE(platform->canChooseDirectories());
  EXPECT_TRUE(platform->allowsMultipleSelection());

  // The type filter is named for what it lets through, in the user's language.
  EXPECT_EQ(platform->allowedFileTypesName(),
            pal::Bundle::mainBundle()->localizedString("Subtitle Files", "", ""));
  EXPECT_EQ(KVPOpenPanel::mediaFileOpenPanel()->openPanel()->allowedFileTypesName(),
            pal::Bundle::mainBundle()->localizedString("Media Files", "", ""));
  // The two equalities above would also hold if both keys were translated alike, so this checks
  // that the user can tell the filters apart.
  EXPECT_NE(platform->allowedFileTypesName(),
            KVPOpenPanel::mediaFileOpenPanel()->openPanel()->allowedFileTypesName());

  // Configured on first use only: later changes of the wrapper do not reach the kept panel.
  caption->setAllowedFileExtensions({"srt"});
  EXPECT_EQ(caption->openPanel(), platform);
  // Six is the size of the caption list checked at the start; configuring the panel again would
  // have left one.
  EXPECT_EQ(platform->allowedFileTypes().size(), 6u);
}

// Gives each test a folder tree and a headless backend. The entries of "movies" cover both letter
// cases, a foreign extension, a hidden file, a name without extension, a directory named like a
// video and a file one level deeper.
class KVPOpenPanelFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    pal::OpenPanel::setBackend(backend);
    for (const char* name : {"a.mp4", "b.MP4", "c.txt", ".hidden.mp4", "noext"}) {
      testsupport::writeFile(dir / ("movies/" + std::string(name)), "x");
    }
    // A directory with a media extension: the expansion is expected to return it as an entry when
    // mkv is allowed.
    fs::create_directories(dir / "movies/clips.mkv");
    fs::create_directories(dir / "movies/nested");
    testsupport::writeFile(dir / "movies/nested/deep.mp4", "x");
    fs::create_directories(dir / "empty");
    testsupport::writeFile(dir / "picked.MP4", "x");
  }
  void TearDown() override {
    // Drained while the backend is still installed and the folders still exist, so blocks left in
    // the queue do not run after either is gone.
    drainMainQueue();
    pal::OpenPanel::setBackend(nullptr);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  testsupport::TempDir dir;
  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
};

// A folder's files match in any letter case ("b.MP4" with "mp4" allowed), as the panel's own filter lets a
// chosen "picked.MP4" through.
TEST_F(KVPOpenPanelFolders, FolderExpandsOneLevelToMatchesInAnyCaseWhileChosenFilesPassUnchanged) {
  auto panel = KVPOpenPanel::make();
  panel->setAllowedFileExtensions({"mp4", "mkv"});
  const auto chosenFile = pal::URL::fileURLWithPath(path("picked.MP4"));
  // The missing path has an allowed extension but names nothing on disk, so it drops out. That
  // leaves picked.MP4 first, followed by the entries that replace the folder.
  auto result = panel->expandChosenURLs({pal::URL::fileURLWithPath(path("missing.mp4"), false), chosenFile,
                                         pal::URL::fileURLWithPath(path("movies"))});
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result.front(), chosenFile) << "a chosen file keeps its place and its URL";
  result.erase(result.begin());
  // c.txt and noext fail the filter, and nested/deep.mp4 lies a level too deep.
  EXPECT_EQ(sorted(pathsOf(result)), sorted({path("movies/.hidden.mp4"), path("movies/a.mp4"),
                                             path("movies/b.MP4"), path("movies/clips.mkv")}));
}

TEST_F(KVPOpenPanelFolders, FolderAddsNothingWhenEmptyUnlistableOrWithoutAFilter) {
  struct Case {
    const char* name;
    std::vector<std::string> extensions;
    std::string folder;
  };
  const Case cases[] = {
      {"empty folder", {"mp4"}, "empty"},
      {"no filter lists no entries", {}, "movies"},
      {"nothing matches", {"avi"}, "movies"},
  };
  // The last two rows use a folder that does have entries, so their empty results come from the
  // extension list and not from the disk.
  for (const auto& c : cases) {
    auto panel = KVPOpenPanel::make();
    panel->setAllowedFileExtensions(c.extensions);
    EXPECT_TRUE(panel->expandChosenURLs({pal::URL::fileURLWithPath(path(c.folder))}).empty()) << c.name;
  }
  if (::geteuid() != 0) {  // root lists any folder
    // With all permission bits cleared the folder cannot be listed; the expansion must then come
    // back empty instead of throwing into the test.
    fs::permissions(dir / "movies", fs::perms::none);
    auto panel = KVPOpenPanel::make();
    panel->setAllowedFileExtensions({"mp4"});
    EXPECT_TRUE(panel->expandChosenURLs({pal::URL::fileURLWithPath(path("movies"), true)}).empty());
    // Access is given back so that the temporary tree can be listed and removed again. The check
    // above is an EXPECT, so this line runs even when it fails.
    fs::permissions(dir / "movies", fs::perms::owner_all);
  }
}

TEST_F(KVPOpenPanelFolders, SheetHandsOverTheExpandedChoiceAndNothingOnCancel) {
  auto window = pal::Window::make({400, 300});
  auto panel = KVPOpenPanel::make();
  panel->setAllowedFileExtensions({"mp4"});
  std::vector<std::vector<pal::URL>> calls;
  // Holds a reference to calls, a local of this test, so each round drains the queue before it
  // reads the recorded results.
  auto record = [&](const std::vector<pal::URL>& urls) { calls.push_back(urls); };

  panel->beginMediaFileOpenPanelSheetModalForWindow(window.get(), record);
  EXPECT_EQ(window->attachedSheet(), panel->panel());
  ASSERT_TRUE(backend->respond(pal::ModalResponse::Cancel));
  drainMainQueue();
  EXPECT_TRUE(calls.empty()) << "a cancel calls no handler";
  EXPECT_EQ(window->attachedSheet(), nullptr);

  panel->beginMediaFileOpenPanelSheetModalForWindow(window.get(), record);
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(path("empty"))}));
  drainMainQueue();
  ASSERT_EQ(calls.size(), 1u) << "an empty result is still handed over";
  EXPECT_TRUE(calls[0].empty());

  panel->beginMediaFileOpenPanelSheetModalForWindow(window.get(), record);
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(path("movies"))}));
  drainMainQueue();
  ASSERT_EQ(calls.size(), 2u);
  // Only mp4 is allowed here, so clips.mkv is absent although the expansion test above returns it;
  // b.MP4 still matches.
  EXPECT_EQ(sorted(pathsOf(calls[1])),
            sorted({path("movies/.hidden.mp4"), path("movies/a.mp4"), path("movies/b.MP4")}));
  // One request for each of the three begins, the cancelled one included.
  EXPECT_EQ(backend->requests().size(), 3u) << "the one kept panel is shown each time";
}

TEST(KVPOpenPanelCaptions, SameNameLookupFollowsTheCaptionOrderBesideTheMediaFile) {
  testsupport::TempDir dir;
  auto p = [&](const std::string& name) { return (dir / name).string(); };
  // The near misses matter: movie.mkv.srt without its last extension is "movie.mkv" and not
  // "movie", and archive.ssa gives "archive" where archive.tar.gz gives "archive.tar".
  for (const char* name : {"movie.mkv", "movie.srt", "movie.ass", "movie.mkv.srt", "archive.tar.gz",
                           "archive.tar.sup", "archive.ssa", "bare", "bare.idx", "lonely.mp4"}) {
    testsupport::writeFile(dir / name, "x");
  }
  fs::create_directories(dir / "movie.sub");  // a folder is not a subtitle file
  fs::create_directories(dir / "folder.mkv");

  struct Case {
    std::string media;
    // An empty list means the media file exists but has no captions; no value means the path is
    // empty, missing or a directory.
    std::optional<std::vector<std::string>> expected;
  };
  // In the first row movie.ass precedes movie.srt because the caption list says so, although the
  // srt file was written first. The directory movie.sub falls between them in that list and is
  // passed over.
  const Case cases[] = {
      {p("movie.mkv"), std::vector<std::string>{p("movie.ass"), p("movie.srt")}},
      {p("archive.tar.gz"), std::vector<std::string>{p("archive.tar.sup")}},
      {p("bare"), std::vector<std::string>{p("bare.idx")}},
      {p("lonely.mp4"), std::vector<std::string>{}},
      {p("folder.mkv"), std::nullopt},
      {"", std::nullopt},
      {p("missing.mkv"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KVPOpenPanel::getTheSameNameCaptionFilesWithMediaFile(c.media), c.expected) << c.media;
  }
}

}  // namespace
