/*
 * Creates log files with timestamped names in one folder and deletes those beyond a limit.
 * createNewLogFile takes its name from the virtual newLogFileName, while the deletion that follows
 * lists the folder through sortedLogFilePaths, which filters with the virtual isLogFile. An
 * override of one therefore has to agree with the other, or the files made are not counted against
 * the limit.
 */
#include "KVPEngine/LogManager/MZRRollingFileManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <regex>

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "pal/foundation/DateFormatter.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace fs = std::filesystem;

MZRRollingFileManager::MZRRollingFileManager(std::optional<std::string> logsDirectory)
    : logsDirectory_(logsDirectory && !logsDirectory->empty() ? std::move(*logsDirectory)
                                                              : defaultLogsDirectory()) {}

std::string MZRRollingFileManager::defaultLogsDirectory() {
  return (fs::path(pal::StandardFolders::programStateDirectory()) / "logs").string();
}

// With "app" as the folder bundle identifier, 5 March 2024 at 14:07:09.042 gives
// app_2024-03-05--14-07-09-042.log.
std::string MZRRollingFileManager::newLogFileName() const {
  static const pal::DateFormatter formatter("yyyy-MM-dd--HH-mm-ss-SSS");
  return MZRFileAccess::folderBundleIdentifier() + "_" + formatter.stringFromDate(pal::Date::now()) + ".log";
}

bool MZRRollingFileManager::isLogFile(const std::string& fileName) const {
  const std::string prefix = MZRFileAccess::folderBundleIdentifier() + "_";
  static const std::regex stamp(
      "[0-9]{4}-[0-9]{2}-[0-9]{2}--[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{3}(_[0-9]+)?\\.log");
  // The prefix is compared as plain text, so dots in the identifier are not wildcards. The rest
  // must match in full, including the "_1" that createNewLogFile may add.
  return pal::hasPrefix(fileName, prefix) && std::regex_match(fileName.substr(prefix.size()), stamp);
}

std::vector<fs::path> MZRRollingFileManager::sortedLogFilePaths() const {
  struct Entry {
    fs::path path;
    fs::file_time_type time;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(logsDirectory_, ec), end; !ec && it != end; it.increment(ec)) {
    // Errors of a single entry stay out of ec, which would end the loop. A file whose time cannot
    // be read gets the minimum time, so it sorts as the oldest.
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || !isLogFile(it->path().filename().string())) {
      continue;
    }
    entries.push_back({it->path(), it->last_write_time(entryError)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // The fixed-width stamp makes name order follow time order when times are equal. "_" sorts
    // above ".", so a name ending in "_1.log" counts as newer than the same name without it.
    return a.time != b.time ? a.time > b.time : a.path.filename() > b.path.filename();
  });
  std::vector<fs::path> paths;
  for (auto& entry : entries) {
    paths.push_back(std::move(entry.path));
  }
  return paths;
}

std::optional<fs::path> MZRRollingFileManager::createNewLogFile(pal::Ref<pal::Error>* error) {
  if (!pal::FileUtils::createDirectories(logsDirectory_, error)) {
    return std::nullopt;
  }
  const std::string name = newLogFileName();
  const std::string stem = pal::stringByDeletingPathExtension(name);
  const std::string extension = pal::pathExtension(name);
  // Tries the plain name, then "_1" up to "_999".
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = attempt == 0 ? name : stem + "_" + std::to_string(attempt) + "." + extension;
    fs::path path = fs::path(logsDirectory_) / candidate;
    // O_EXCL: a name that is taken (or a link planted there) is never opened.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      deleteOldLogFiles(path);
      return path;
    }
    // Only a taken name is worth another attempt; a failure such as a missing permission would
    // repeat for each name.
    if (errno != EEXIST) {
      if (error) {
        *error = pal::posixError(errno, path.string());
      }
      return std::nullopt;
    }
  }
  if (error) {
    *error = pal::posixError(EEXIST, (fs::path(logsDirectory_) / name).string());
  }
  return std::nullopt;
}

void MZRRollingFileManager::deleteOldLogFiles(const std::optional<fs::path>& keep) {
  if (maximumNumberOfLogFiles_ == 0) {
    return;
  }
  auto paths = sortedLogFilePaths();
  if (keep) {
    // The file just made counts as the newest, whatever the clock says about the others.
    std::erase(paths, *keep);
    // Taken out first so that it is not counted twice.
    paths.insert(paths.begin(), *keep);
  }
  // The list is newest first: with a limit of 5 and 7 files, indexes 5 and 6 are removed. A kept
  // file sits at index 0, which a limit of at least 1 spares.
  for (std::size_t i = maximumNumberOfLogFiles_; i < paths.size(); ++i) {
    pal::Ref<pal::Error> error;
    if (!pal::FileUtils::removeItem(paths[i], &error)) {
      // Straight to standard error: a file logger calls this while it holds its own lock.
      std::fprintf(stderr, "Could not remove old log file: %s\n", error->description().c_str());
    }
  }
}
