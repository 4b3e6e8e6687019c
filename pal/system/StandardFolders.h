#pragma once
// The user's standard folders on Linux: home, temporary, the XDG base directories (data for
// application support, cache, config for preferences, state for logs) with the program's own folder in
// each, and the XDG user dirs (documents, pictures, videos) from $XDG_CONFIG_HOME/user-dirs.dirs. Each is
// read from the environment on every call.

#include <string>
#include <string_view>

namespace pal {

class StandardFolders {
 public:
  // $HOME, else the password database's home of this user.
  static std::string homeDirectory();
  // $TMPDIR when it is an absolute path, else /tmp; without a trailing "/".
  static std::string temporaryDirectory();

  // $XDG_DATA_HOME, else ~/.local/share.
  static std::string applicationSupportDirectory();
  // $XDG_CACHE_HOME, else ~/.cache.
  static std::string cachesDirectory();
  // $XDG_CONFIG_HOME, else ~/.config.
  static std::string preferencesDirectory();
  // $XDG_STATE_HOME, else ~/.local/state.
  static std::string stateDirectory();

  // The program's own folder in each base directory: <base>/<main bundle's folder name>
  // (pal::Bundle::folderName()). Settings and the preferences' storage go to config, the playlist and
  // other user data to data, logs and the crash store to state, rebuildable files to cache. Not created.
  static std::string programConfigDirectory();
  static std::string programDataDirectory();
  static std::string programStateDirectory();
  static std::string programCacheDirectory();

  // XDG_DOCUMENTS_DIR, XDG_PICTURES_DIR and XDG_VIDEOS_DIR of user-dirs.dirs, else ~/Documents,
  // ~/Pictures and ~/Videos.
  static std::string documentsDirectory();
  static std::string picturesDirectory();
  static std::string videosDirectory();

  // One entry of user-dirs.dirs ("XDG_MUSIC_DIR"), else the home folder plus the fallback name.
  static std::string userDirectory(std::string_view key, std::string_view fallbackName);
};

}  // namespace pal
