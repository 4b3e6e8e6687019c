/*
 * Picks one path for a helper program and spawns it with a copied environment and clean signal
 * settings. helperExecutablePath chooses a single candidate by the first rule that applies and
 * only then tests it, so a helper missing there is an error, not a reason to try the next place.
 * launch takes a program path, builds its argument and environment arrays, and leaves the wait for
 * the process to a detached thread.
 */
#include "KVPEngine/LogUploadHelper/MZRHelperLauncher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "pal/foundation/Bundle.h"

#ifndef PLAYER_LOGUPLOAD_BUILD_PATH
#define PLAYER_LOGUPLOAD_BUILD_PATH ""
#endif

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The installed layout is recognised by two signs: the program sits in a folder named "bin", and
// its Info.plist exists under share. For example, /usr/bin/player gives the prefix /usr and the
// folder /usr/libexec/player.
std::optional<fs::path> installedHelpersFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.parent_path().filename() != "bin") {
    return std::nullopt;
  }
  fs::path prefix = exe.parent_path().parent_path();
  if (!fs::exists(prefix / "share" / exe.filename() / "resources" / "Info.plist", ec)) {
    return std::nullopt;
  }
  return prefix / "libexec" / exe.filename();
}

// access with X_OK also succeeds for folders that can be entered, hence the test for a regular
// file.
bool isRunnable(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// The environment of this process with PLAYER_BUNDLE_ROOT set to the main bundle's root.
std::vector<std::string> helperEnvironment() {
  // The "=" keeps variables whose names merely begin with the same text.
  const std::string prefix = std::string(pal::Bundle::kRootEnvironmentVariable) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) {
      entries.emplace_back(*entry);
    }
  }
  // An absolute path stays valid if the helper changes its working folder. The inherited entry was
  // skipped above, so the variable appears once.
  entries.push_back(prefix + fs::absolute(pal::Bundle::mainBundleRoot()).string());
  return entries;
}

// The pointers borrow the strings' buffers, so the vector must stay alive and unchanged until
// posix_spawn returns. The closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) {
    result.push_back(s.data());
  }
  result.push_back(nullptr);
  return result;
}

}  // namespace

std::optional<fs::path> MZRHelperLauncher::helperExecutablePath(const std::string& name,
                                                                pal::Ref<pal::Error>* error) {
  fs::path candidate;
  if (const char* root = std::getenv(pal::Bundle::kRootEnvironmentVariable); root && *root) {
    candidate = fs::path(root) / "helpers" / name;
  } else if (auto folder = installedHelpersFolder()) {
    candidate = *folder / name;
  } else if (name == kLogUploadHelperName && *PLAYER_LOGUPLOAD_BUILD_PATH) {
    // This path belongs to one helper, so other names go on to the bundle's helpers folder.
    candidate = PLAYER_LOGUPLOAD_BUILD_PATH;
  } else {
    candidate = pal::Bundle::mainBundleRoot() / "helpers" / name;
  }
  if (isRunnable(candidate)) {
    return candidate;
  }
  if (error) {
    *error = pal::posixError(ENOENT, candidate.string());
  }
  return std::nullopt;
}

std::optional<pid_t> MZRHelperLauncher::launch(const fs::path& program,
                                               const std::vector<std::string>& arguments,
                                               TerminationHandler onExit,
                                               pal::Ref<pal::Error>* error) {
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = helperEnvironment();
  auto argvPointers = pointers(argv);
  auto envPointers = pointers(envp);

  // The helper starts with every signal unblocked and at its default action, whatever this process set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, unlike handled ones, so these two are reset
  // explicitly.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without these flags the mask and the default set above would have no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // posix_spawn returns the error number itself, so result is used below and not errno.
  int result =
      posix_spawn(&pid, program.c_str(), nullptr, &attributes, argvPointers.data(), envPointers.data());
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    if (error) {
      *error = pal::posixError(result, program.string());
    }
    return std::nullopt;
  }
  std::thread([pid, onExit = std::move(onExit)] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (onExit) {
      onExit(status);
    }
  }).detach();
  return pid;
}
