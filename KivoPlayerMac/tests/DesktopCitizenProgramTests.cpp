// The built program as a Linux desktop sees it: where a session leaves its files in a fresh home (the XDG
// base directories and the Pictures folder only), the files of an earlier layout moved on the first start,
// the window's identity on X11 (WM_CLASS and the desktop entry's StartupWMClass, the icon in
// _NET_WM_ICON), a URL of the program's own scheme making its playlist entry, and display sleep held off
// through org.freedesktop.ScreenSaver on a desktop that has neither the portal nor the GNOME session.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KivoPlayerMac/KVPDesktopApplication.h"
#include "KivoPlayerMac/KVPFileLayoutMigration.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "pal/foundation/ProcessInfo.h"
#include "pal/foundation/URL.h"
#include "pal/gtk/tests/FakeScreenSaver.h"
#include "tests/support/MediaClip.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;
using programtest::pressKeys;
using programtest::ProgramSession;
using programtest::quitProgram;
using programtest::videoSettles;
using programtest::waitUntil;

namespace fs = std::filesystem;

namespace {

using programtest::kStartTimeout;
// Expected in several unrelated places: the preferences file's name, the crash store's subfolder,
// StartupWMClass and Icon in the desktop entry, and the application name of the Inhibit call.
// Changing it alone makes those checks fail.
constexpr const char* kIdentifier = "com.wexmoor.kivoplayermac";
constexpr const char* kFolderName = "kivoplayer";

// HOME in a fresh folder and the XDG variables unset, so the program falls back to the folders below
// HOME as it does for a new user; the old values come back when the test ends.
class FreshHome {
 public:
  // Changes the environment of the whole test process, so it also governs migrations that a test
  // runs in-process. Declare it before the ProgramSession: locals are destroyed in reverse order,
  // so the session is then gone before the old values return and the folder's owner is destroyed.
  FreshHome() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied because a later setenv or unsetenv may invalidate getenv's pointer.
      // nullopt keeps "was unset" apart from "was set to an empty string", which the destructor
      // has to restore differently.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("HOME", home_.path().c_str(), 1);
  }
  ~FreshHome() {
    // Entry i of saved_ belongs to entry i of kVariables, since the constructor pushes exactly one
    // entry per name. This body runs before home_ is destroyed, so HOME stops pointing at the
    // folder first.
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      saved_[i] ? setenv(kVariables[i], saved_[i]->c_str(), 1) : unsetenv(kVariables[i]);
    }
  }
  const fs::path& path() const { return home_.path(); }
  fs::path config() const { return path() / ".config" / kFolderName; }
  fs::path data() const { return path() / ".local/share" / kFolderName; }
  fs::path state() const { return path() / ".local/state" / kFolderName; }
  fs::path cache() const { return path() / ".cache" / kFolderName; }

 private:
  static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                               "XDG_CACHE_HOME"};
  testsupport::TempDir home_{"fresh-home"};
  std::vector<std::optional<std::string>> saved_;
};

// The moving test pattern is what lets videoSettles tell playing from standing still, and 60
// seconds outlasts its 20 second wait. The name without its extension is what the tests expect as
// window title and playlist title, so "Fresh Home.mp4" is looked for as "Fresh Home".
std::string movingCitizenClip(const std::string& name) {
  const auto path = programtest::mediaFolder("citizen-program-tests") / name;
  return testsupport::makeClip(path, {.picture = "testsrc2=size=320x240", .seconds = 60});
}

// Every file (not folder) below the root, relative to it.
std::vector<fs::path> filesBelow(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code error;
  // With the error_code overloads a root that doesn't exist gives an empty list instead of an
  // exception, so a test can poll a folder the program has yet to make. An error part way ends the
  // walk with what was found so far. The order of the entries is unspecified.
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_directory(error)) {
      // Relative paths let callers compare against folders such as ".config", and keep the hidden
      // folders above the root out of the check for leading dots.
      files.push_back(fs::relative(it->path(), root));
    }
  }
  return files;
}

bool startsWith(const fs::path& path, const fs::path& folder) {
  // Compares whole path components, not characters: ".local/share/x" starts with ".local/share",
  // but ".local/shared/x" does not. Passing both end iterators makes a path shorter than the
  // folder stop early and yield false rather than being read past its end.
  auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

std::string fileContents(const fs::path& path) {
  // A missing file reads as an empty string, so comparing with non-empty text also proves that the
  // file exists.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // program or migration started afterwards looks for it. An existing file is overwritten.
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> playlistTitles(const fs::path& index) {
  std::vector<std::string> titles;
  // An index that can't be restored gives an empty list. The tests compare the complete list, so a
  // missing, extra or duplicate entry fails as well as a wrong title.
  if (auto playlist = PlaylistStorage::restorePlaylistFromPath(index.string())) {
    for (const auto& item : playlist->allItems()) {
      titles.push_back(item->title());
    }
  }
  return titles;
}

// One "Key=value" line of the desktop entry the build wrote.
std::string desktopEntryValue(const std::string& key) {
  std::ifstream in(PLAYER_DESKTOP_FILE);
  std::string line;
  while (std::getline(in, line)) {
    // Including the "=" keeps a key from matching a longer one that begins with it. For "Icon",
    // the value starts at index 5. The first match in the file wins, whatever its section, and a
    // missing key gives an empty string.
    if (line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}

}  // namespace

TEST(ProgramFiles, ASessionInAFreshHomeWritesOnlyIntoTheXdgFoldersAndThePicturesFolder) {
  FreshHome home;
  ProgramSession session;
  auto program = session.start({movingCitizenClip("Fresh Home.mp4")});
  const auto window = session.findWindow("^Fresh Home$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(videoSettles(session, *window, /*still=*/false, 20s)) << program.output();
  const fs::path screenshots = home.path() / "Pictures" / "KivoPlayer";
  // Checked only once the video is known to be moving, so neither starting nor playing may create
  // the folder. It has to come before the key press, which does.
  EXPECT_FALSE(fs::exists(screenshots)) << "made before any screenshot";

  pressKeys(session, *window, {"ctrl+shift+s"});
  // The key press is handled in another process, so the result is polled for. Only a file counts:
  // a folder that is still empty keeps the wait going.
  EXPECT_TRUE(waitUntil([&] { return !filesBelow(screenshots).empty(); }, 15s, 100ms)) << program.output();
  // Quitting comes before the listing so that files written on exit are checked too and the tree
  // no longer changes under the walk.
  quitProgram(session, program);

  const std::vector<fs::path> allowed = {".config", ".local/share", ".local/state", ".cache", "Pictures"};
  std::set<std::string> programFolders;
  const auto files = filesBelow(home.path());
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    EXPECT_TRUE(
        std::any_of(allowed.begin(), allowed.end(), [&](const fs::path& f) { return startsWith(file, f); }));
    // The list above can't catch this one, since it lies below the allowed ".local/share"; it is
    // the root of the earlier layout.
    EXPECT_FALSE(startsWith(file, ".local/share/Containers"));
    EXPECT_FALSE(startsWith(file, "Library"));
  }
  // The program's own files, each in its folder, none hidden, with names that need no quoting in a shell.
  std::size_t crashStoreFiles = 0;
  for (const fs::path& folder : {home.config(), home.data(), home.state(), home.cache()}) {
    for (const auto& file : filesBelow(folder)) {
      SCOPED_TRACE((folder / file).string());
      EXPECT_EQ(file.string().find(' '), std::string::npos);
      // Goes through the folders as well as the file name: "logs/a.log" is checked as "logs" and
      // "a.log".
      for (const auto& part : file) {
        EXPECT_NE(part.string().front(), '.');
      }
      crashStoreFiles += startsWith(file, "com.wexmoor.vyn") ? 1 : 0;
    }
  }
  EXPECT_GT(crashStoreFiles, 0u) << "the crash store's files are among those checked";
  EXPECT_TRUE(fs::is_regular_file(home.config() / (std::string(kIdentifier) + ".plist")));
  EXPECT_TRUE(fs::is_regular_file(home.data() / "playlist" / "index.plist"));
  EXPECT_FALSE(filesBelow(home.state() / "logs").empty());
  EXPECT_EQ(playlistTitles(home.data() / "playlist" / "index.plist"), std::vector<std::string>{"Fresh Home"});
}

// Plants one file of each kind in its old place, lets the built program start and quit once, then
// checks new places, contents and the removal of the old folders. Every planted file has its own
// text or id, so a later match shows that this very file was moved and not a fresh one created.
TEST(ProgramFiles, TheFilesOfTheOldLayoutAreMovedOnTheFirstStart) {
  FreshHome home;
  const std::string id = kIdentifier;
  const fs::path oldData = home.path() / ".local/share";
  // Used both as the value in the preferences and as the name of the storage folder. The two must
  // agree, or the program would have no reason to use the planted folder.
  const std::string uuid = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
  writeFile(home.path() / ".config" / id / (id + ".plist"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>kStorageBaseFolderNameDefaultsKey</key><string>" +
                uuid + "</string></dict></plist>\n");
  writeFile(oldData / id / uuid / "marker", "kept preference space");
  const fs::path oldSupport = oldData / "Containers" / id / "Data/Library/Application Support" / id;
  fs::create_directories(oldSupport / "playlist");
  {
    auto playlist = std::make_shared<ZNPPlaylist>();
    // A real archive written through PlaylistStorage, so the program can restore it and the title
    // "Old Entry" can be read back after the move.
    PlaylistFile::addFile(*playlist, pal::URL::fileURLWithPath(movingCitizenClip("Old Entry.mp4"), false));
    ASSERT_TRUE(PlaylistStorage::writeArchive(*playlist, (oldSupport / "playlist" / "index.plist").string()));
  }
  // Lies beside the index in the old layout but is expected in the cache folder, while the index
  // goes to the data folder: the contents of one old folder are split by kind.
  writeFile(oldSupport / "playlist" / "ABCDEF.png", "thumbnail");
  // The space after the id is deliberate: the moved log is expected with an underscore there, as
  // file names in the new layout hold no spaces.
  writeFile(
      oldData / "Containers" / id / "Data/Library/Logs/KivoPlayer" / (id + " 2026-01-01--10-00-00-000.log"),
      "old log line\n");
  // The crash reporter's own store, with the installation's id it keeps.
  const std::string openUdid = "11111111-2222-3333-4444-555555555555";
  writeFile(oldData / "com.wexmoor.vyn" / id / ".vynios.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>vyn.openuuid</key><string>" +
                openUdid + "</string></dict></plist>\n");

  ProgramSession session;
  auto program = session.start({});
  const auto window = session.findWindow("^KivoPlayer$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  quitProgram(session, program);

  EXPECT_EQ(playlistTitles(home.data() / "playlist" / "index.plist"), std::vector<std::string>{"Old Entry"});
  EXPECT_EQ(fileContents(home.cache() / "thumbnails" / "ABCDEF.png"), "thumbnail");
  EXPECT_EQ(fileContents(home.state() / "logs" / (id + "_2026-01-01--10-00-00-000.log")), "old log line\n");
  // Read from its new place and name: the crash reporter kept the id rather than making a new one.
  EXPECT_NE(fileContents(home.state() / "com.wexmoor.vyn" / id / "vynios.plist").find(openUdid),
            std::string::npos);
  for (const auto& file : filesBelow(home.state() / "com.wexmoor.vyn")) {
    EXPECT_NE(file.filename().string().front(), '.') << file;
  }
  EXPECT_EQ(fileContents(home.config() / uuid / "marker"), "kept preference space");
  // The program found its preferences where they went: the same storage folder, no second one.
  EXPECT_NE(fileContents(home.config() / (id + ".plist")).find(uuid), std::string::npos);
  std::vector<std::string> spaces;
  // Lists the directories themselves because filesBelow reports files only and would miss a second
  // storage folder that is still empty.
  for (const auto& entry : fs::directory_iterator(home.config())) {
    if (entry.is_directory()) {
      spaces.push_back(entry.path().filename().string());
    }
  }
  EXPECT_EQ(spaces, std::vector<std::string>{uuid});
  for (const fs::path& gone :
       {oldData / "Containers", oldData / id, home.path() / ".config" / id, oldData / "com.wexmoor.vyn"}) {
    EXPECT_FALSE(fs::exists(gone)) << gone;
  }
  EXPECT_NE(program.output().find("Moved "), std::string::npos) << program.output();
}

TEST(ProgramFiles, AFileAlreadyInTheNewPlaceWinsAndTheOldOneStays) {
  FreshHome home;
  const std::string id = kIdentifier;
  const fs::path oldDefaults = home.path() / ".config" / id / (id + ".plist");
  // The migration runs inside this test process, so the old log folder is named after the test
  // binary, not after the player.
  const fs::path oldLog = home.path() / ".local/share/Logs" / pal::ProcessInfo::processName() / "a b.log";
  writeFile(oldDefaults, "old");
  writeFile(home.config() / (id + ".plist"), "new");
  writeFile(oldLog, "log");
  const auto moved = KVPFileLayoutMigration::run();
  EXPECT_EQ(fileContents(home.config() / (id + ".plist")), "new");
  EXPECT_EQ(fileContents(oldDefaults), "old");
  EXPECT_EQ(fileContents(home.state() / "logs" / "a_b.log"), "log");
  EXPECT_FALSE(fs::exists(home.path() / ".local/share/Logs")) << "emptied, so removed";
  // The preferences file that stayed behind is not reported; the log is the only move.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], oldLog.string() + " -> " + (home.state() / "logs" / "a_b.log").string());
  // The old preferences file is still there at this point, so this also shows that a conflict is
  // left alone on later runs and not reported as a move.
  EXPECT_TRUE(KVPFileLayoutMigration::run().empty()) << "nothing is moved twice";
}

TEST(ProgramFiles, TheCrashStoresHiddenFilesLoseTheirDotOnce) {
  FreshHome home;
  const fs::path store = home.state() / "com.wexmoor.vyn";
  const fs::path records = store / kIdentifier;
  struct Case {
    fs::path before;
    fs::path after;  // where the file is once moved; the same path when it stays
  };
  const Case cases[] = {
      {records / ".vynios.plist", records / "vynios.plist"},
      {records / ".crash_meta.data", records / "crash_meta.data"},
      {records / ".crash_2026-01-01-10-00-00.data", records / "crash_2026-01-01-10-00-00.data"},
      {store / ".top.data", store / "top.data"},
      // An interrupted write's temporary file: the store's next write in the folder removes it.
      {records / "..user_info.data.tmp-Ab12Cd", records / "..user_info.data.tmp-Ab12Cd"},
  };
  for (const auto& c : cases) {
    // Each file holds its own old name as text, so the content found later tells which file
    // arrived at a place.
    writeFile(c.before, c.before.filename().string());
  }
  // A file of the new name already there wins; the hidden one stays.
  writeFile(records / ".new_strategy.data", "old");
  writeFile(records / "new_strategy.data", "new");

  const auto moved = KVPFileLayoutMigration::run();
  // Five cases less the temporary file, which stays. The new_strategy pair planted separately adds
  // nothing, since its target is taken.
  EXPECT_EQ(moved.size(), 4u);
  for (const auto& c : cases) {
    EXPECT_EQ(fileContents(c.after), c.before.filename().string()) << c.after;
    // The old path must still exist exactly when the case says the file stays, which catches a
    // copy left behind as well as a wrongly moved temporary file.
    EXPECT_EQ(fs::exists(c.before), c.before == c.after) << c.before;
  }
  EXPECT_EQ(fileContents(records / "new_strategy.data"), "new");
  EXPECT_EQ(fileContents(records / ".new_strategy.data"), "old");
  EXPECT_TRUE(KVPFileLayoutMigration::run().empty()) << "nothing is moved twice";
}

TEST(ProgramWindowIdentity, TheWindowsClassIsTheDesktopEntrysStartupWMClassAndItCarriesTheIcon) {
  ProgramSession session;
  auto program = session.start({});
  const auto window = session.findWindow("^KivoPlayer$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  std::string output;
  ASSERT_EQ(session.run({"xprop", "-id", *window, "WM_CLASS"}, &output), 0);
  std::smatch match;
  // WM_CLASS holds two strings, the instance name and then the class; StartupWMClass is compared
  // with the second. The match refers into the output string, so that string must stay unchanged
  // while the match is used.
  ASSERT_TRUE(
      std::regex_search(output, match, std::regex("WM_CLASS\\(STRING\\) = \"([^\"]*)\", \"([^\"]*)\"")))
      << output;
  const std::string startupClass = desktopEntryValue("StartupWMClass");
  EXPECT_EQ(match[2].str(), startupClass);
  // Also rules out an entry without the key, where desktopEntryValue returns an empty string.
  EXPECT_EQ(startupClass, kIdentifier);
  EXPECT_EQ(desktopEntryValue("Icon"), kIdentifier);

  // GTK fills _NET_WM_ICON once the window is realised with its icon; it may come a moment after mapping.
  std::string icon;
  EXPECT_TRUE(waitUntil(
      [&] {
        return session.run({"xprop", "-id", *window, "-notype", "_NET_WM_ICON"}, &icon) == 0 &&
               icon.find("Icon (") != std::string::npos;
      },
      10s, 200ms))
      << icon.substr(0, 200);
  // Takes the first size listed: "Icon (48 x 48)" gives 48 as its width. The output holds the
  // picture too, hence the messages cut to 200 characters.
  std::smatch size;
  ASSERT_TRUE(std::regex_search(icon, size, std::regex("Icon \\((\\d+) x (\\d+)\\)"))) << icon.substr(0, 200);
  EXPECT_GE(std::stoi(size[1]), 16);
  quitProgram(session, program);
}

TEST(ProgramUrlScheme, TheDesktopEntrysSchemeIsTheOneTheProgramOpens) {
  // The closing semicolon makes the scheme match as a whole, so an entry for a longer scheme with
  // the same beginning would not pass.
  EXPECT_NE(desktopEntryValue("MimeType")
                .find(std::string("x-scheme-handler/") + KVPDesktopApplication::kURLScheme + ";"),
            std::string::npos);
  struct Case {
    std::string url;
    std::string opened;
  };
  // Only the scheme is exchanged: it matches in any case, and escapes such as %20 stay as they
  // are. Other schemes pass through unchanged, including one that merely begins with the program's
  // scheme and a text shorter than it.
  const Case cases[] = {
      {"kivoplayer:///media/a%20b.mp4", "file:///media/a%20b.mp4"},
      {"KivoPlayer:///media/a.mp4", "file:///media/a.mp4"},
      {"file:///media/a.mp4", "file:///media/a.mp4"},
      {"http://example.com/a.mp4", "http://example.com/a.mp4"},
      {"kivoplayerx:///a.mp4", "kivoplayerx:///a.mp4"},
      {"kivo", "kivo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KVPDesktopApplication::mediaURLForOpenedURL(c.url), c.opened) << c.url;
  }
}

TEST(ProgramUrlScheme, AUrlOfTheProgramsSchemeMakesItsPlaylistEntry) {
  ProgramSession session;
  const std::string clip = movingCitizenClip("By Url.mp4");
  const std::string url =
      std::string(KVPDesktopApplication::kURLScheme) + "://" +
      pal::URL::fileURLWithPath(clip, false).absoluteString().substr(std::string("file://").size());
  auto program = session.start({url});
  const auto window = session.findWindow("^By Url$", kStartTimeout);
  ASSERT_TRUE(window) << url << "\n" << program.output();
  EXPECT_TRUE(videoSettles(session, *window, /*still=*/false, 20s)) << program.output();
  quitProgram(session, program);
  // There is no FreshHome here, so the index is searched for through the session's helper instead
  // of being read from a known path.
  const auto index = ProgramSession::findFile("index.plist");
  ASSERT_TRUE(index);
  EXPECT_EQ(playlistTitles(*index), std::vector<std::string>{"By Url"});
}

TEST(ProgramDisplaySleep, WithoutPortalOrGnomeSessionTheScreenSaverServiceHoldsItOffWhileAFileIsLoaded) {
  ProgramSession session;
  // Has to be serving on the session's bus before the program starts, so that the program's first
  // call finds it.
  testsupport::FakeScreenSaver screenSaver(session.busAddress());
  ASSERT_TRUE(screenSaver.isServing());
  auto program = session.start({movingCitizenClip("Held Awake.mp4")});
  const auto window = session.findWindow("^Held Awake$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // Ends the wait as soon as the program is gone, so a crash fails at once instead of after 30
  // seconds.
  auto endedOrTooLate = [&] { return !program.isRunning() || std::chrono::steady_clock::now() > deadline; };
  // The trailing space makes the identifier match as a whole; whatever follows it in the recorded
  // call is left open.
  const std::string inhibit = std::string("Inhibit ") + kIdentifier + " ";
  EXPECT_TRUE(screenSaver.waitFor(
      [&](const std::vector<std::string>& calls) {
        return !calls.empty() && calls.front().rfind(inhibit, 0) == 0;
      },
      endedOrTooLate))
      << program.output();
  EXPECT_EQ(screenSaver.held().size(), 1u);

  // Quitting unloads the file, which gives the hold back (not only the connection going away).
  quitProgram(session, program);
  const auto calls = screenSaver.calls();
  // Exactly one hold and one release: a repeated Inhibit while the file plays would fail here. In
  // this D-Bus interface UnInhibit takes the cookie that Inhibit returned, which is the 1 expected
  // below.
  ASSERT_EQ(calls.size(), 2u) << program.output();
  EXPECT_EQ(calls[1], "UnInhibit 1");
  EXPECT_TRUE(screenSaver.held().empty());
}
