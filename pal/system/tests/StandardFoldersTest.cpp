/*
 * Checks the folder lookups by setting environment variables and comparing whole paths.
 * ScopedEnvironment makes the changes, with an absent value meaning unset, and each table case
 * uses its own instance. Temporary folders stand in for the home and config folders, so the
 * expected paths are built from their names. The tests cover the base directories, the program's
 * folders in them, user-dirs.dirs, TMPDIR and the home folder without HOME.
 */
#include "pal/system/StandardFolders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pal/system/tests/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::ScopedEnvironment;

TEST(StandardFoldersTest, BaseDirectoriesFollowXdgVariablesOrTheirDefaults) {
  testsupport::TempDir home("std-home");
  const std::string h = home.path().string();
  struct Case {
    const char* name;
    // One value is given to all four variables at once, so an absolute value makes the four
    // directories equal, while an ignored one shows four different defaults.
    std::optional<std::string> value;  // of XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_STATE_HOME
    std::string data, cache, config, state;
  };
  // "/srv/x/" loses its trailing slash. In "/srv/./x/../y" the "." step goes away and ".." takes x
  // with it, which leaves "/srv/y".
  const Case cases[] = {
      {"Unset", std::nullopt, h + "/.local/share", h + "/.cache", h + "/.config", h + "/.local/state"},
      {"Empty", "", h + "/.local/share", h + "/.cache", h + "/.config", h + "/.local/state"},
      {"RelativeIsIgnored", "relative/dir", h + "/.local/share", h + "/.cache", h + "/.config",
       h + "/.local/state"},
      {"Absolute", "/srv/x/", "/srv/x", "/srv/x", "/srv/x", "/srv/x"},
      {"AbsoluteWithDotSteps", "/srv/./x/../y", "/srv/y", "/srv/y", "/srv/y", "/srv/y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment env;
    env.set("HOME", h);
    env.set("XDG_DATA_HOME", c.value);
    env.set("XDG_CACHE_HOME", c.value);
    env.set("XDG_CONFIG_HOME", c.value);
    env.set("XDG_STATE_HOME", c.value);
    EXPECT_EQ(pal::StandardFolders::homeDirectory(), h);
    EXPECT_EQ(pal::StandardFolders::applicationSupportDirectory(), c.data);
    EXPECT_EQ(pal::StandardFolders::cachesDirectory(), c.cache);
    EXPECT_EQ(pal::StandardFolders::preferencesDirectory(), c.config);
    EXPECT_EQ(pal::StandardFolders::stateDirectory(), c.state);
  }
}

TEST(StandardFoldersTest, TheProgramHasOneFolderOfItsOwnNameInEachBaseDirectory) {
  testsupport::TempDir home("std-home");
  const std::string h = home.path().string();
  ScopedEnvironment env;
  env.set("HOME", h);
  // A value inherited from the session running the tests would move the folders out of the
  // temporary home, so all four variables are cleared.
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
    env.set(variable, std::nullopt);
  }
  env.set("PLAYER_BUNDLE_ROOT", std::nullopt);  // the repository's bundle: the program "KivoPlayer"
  EXPECT_EQ(pal::StandardFolders::programConfigDirectory(), h + "/.config/kivoplayer");
  EXPECT_EQ(pal::StandardFolders::programDataDirectory(), h + "/.local/share/kivoplayer");
  EXPECT_EQ(pal::StandardFolders::programStateDirectory(), h + "/.local/state/kivoplayer");
  EXPECT_EQ(pal::StandardFolders::programCacheDirectory(), h + "/.cache/kivoplayer");
}

TEST(StandardFoldersTest, UserDirsComeFromUserDirsFileWithDefaults) {
  testsupport::TempDir home("std-home");
  const std::string h = home.path().string();
  struct Case {
    const char* name;
    std::optional<std::string> file;  // content of $XDG_CONFIG_HOME/user-dirs.dirs
    std::string documents, pictures, videos;
  };
  // In AbsoluteAndEscaped the file itself holds \" around films, which reads back as plain quotes.
  // The fallback case has a commented line, a value without quotes and a relative one, and all
  // three end at the defaults. In HomeItself, "$HOME/" becomes the home folder with its trailing
  // slash removed, while "$HOMEX/P" is not a home path and gives way to Pictures.
  const Case cases[] = {
      {"NoFile", std::nullopt, h + "/Documents", h + "/Pictures", h + "/Videos"},
      {"HomeRelative",
       "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos/Filme\"\n",
       h + "/Dokumente", h + "/Bilder", h + "/Videos/Filme"},
      {"AbsoluteAndEscaped", "XDG_VIDEOS_DIR=\"/media/my \\\"films\\\"\"\n", h + "/Documents",
       h + "/Pictures", "/media/my \"films\""},
      {"CommentedAndMalformedLinesFallBack",
       "#XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=$HOME/Unquoted\nXDG_VIDEOS_DIR=\"relative\"\n",
       h + "/Documents", h + "/Pictures", h + "/Videos"},
      {"LaterLineWins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", h + "/B",
       h + "/Pictures", h + "/Videos"},
      {"HomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\nXDG_PICTURES_DIR=\"$HOMEX/P\"\n", h, h + "/Pictures",
       h + "/Videos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir config("std-config");
    ScopedEnvironment env;
    env.set("HOME", h);
    // The config folder lies apart from the home folder, so the file is found only if the lookup
    // follows XDG_CONFIG_HOME and not ~/.config.
    env.set("XDG_CONFIG_HOME", config.path().string());
    if (c.file) {
      testsupport::writeFile(config / "user-dirs.dirs", *c.file);
    }
    EXPECT_EQ(pal::StandardFolders::documentsDirectory(), c.documents);
    EXPECT_EQ(pal::StandardFolders::picturesDirectory(), c.pictures);
    EXPECT_EQ(pal::StandardFolders::videosDirectory(), c.videos);
  }
}

TEST(StandardFoldersTest, TemporaryDirectoryIsStandardized) {
  struct Case {
    std::optional<std::string> tmpdir;
    std::string expected;
  };
  // An unset, empty or relative value gives /tmp. "/var//tmp/./x/" loses the doubled slash, the
  // "." step and the trailing slash.
  const Case cases[] = {
      {std::nullopt, "/tmp"},           {"", "/tmp"}, {"relative", "/tmp"}, {"/var/tmp/", "/var/tmp"},
      {"/var//tmp/./x/", "/var/tmp/x"},
  };
  for (const auto& c : cases) {
    ScopedEnvironment env;
    env.set("TMPDIR", c.tmpdir);
    EXPECT_EQ(pal::StandardFolders::temporaryDirectory(), c.expected) << c.tmpdir.value_or("<unset>");
  }
}

// The account's home differs between machines, so only its form is checked: not empty, and
// absolute.
TEST(StandardFoldersTest, HomeFallsBackToThePasswordDatabase) {
  ScopedEnvironment env;
  env.set("HOME", std::nullopt);
  const std::string home = pal::StandardFolders::homeDirectory();
  EXPECT_FALSE(home.empty());
  EXPECT_EQ(home.front(), '/');
}

}  // namespace
