#pragma once
// MZRHelperLauncher: finds the application's helper programs and starts them as separate processes with an
// argument vector (posix_spawn, never a shell), without waiting for them.
//
// Where helpers live:
//   - a bundle root given by $PLAYER_BUNDLE_ROOT (tests, development): <root>/helpers/<name>, and only there;
//   - installed (<prefix>/bin/<program> with the bundle in <prefix>/share/<program>):
//     <prefix>/libexec/<program>/<name>;
//   - the build tree: the path CMake built the helper at (outside/logupload/ of the build folder).
// A started helper gets the environment of this process with PLAYER_BUNDLE_ROOT set to the main bundle's
// root, so that it reads the same Info.plist.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Error.h"

class MZRHelperLauncher {
 public:
  static constexpr const char* kLogUploadHelperName = "player-logupload";

  // Called on a private thread with the waitpid status once the process has ended.
  using TerminationHandler = std::function<void(int status)>;

  // The first place of the list above that applies; nothing when the helper is not there (or cannot be
  // run), with an error naming the path looked at.
  static std::optional<std::filesystem::path> helperExecutablePath(const std::string& name,
                                                                   pal::Ref<pal::Error>* error = nullptr);

  // Starts the program with argv = { program path, arguments... }. The process is reaped on a private thread
  // (then `onExit` runs, when given), so nothing is left behind. Nothing, with the error, when it cannot
  // start.
  static std::optional<pid_t> launch(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     TerminationHandler onExit = nullptr,
                                     pal::Ref<pal::Error>* error = nullptr);
};
