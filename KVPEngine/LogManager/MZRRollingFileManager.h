#pragma once
// MZRRollingFileManager: the logging layer's manager of one folder of log files: which files in it are log
// files, the name of a new file, and how many are kept (the oldest go first). Subclasses choose the folder
// and the names.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

class MZRRollingFileManager : public pal::Object {
 public:
  // The folder is created on demand; without one, defaultLogsDirectory() is used.
  explicit MZRRollingFileManager(std::optional<std::string> logsDirectory = std::nullopt);

  // "logs" in the program's state folder ($XDG_STATE_HOME/<program folder>/logs).
  static std::string defaultLogsDirectory();

  const std::string& logsDirectory() const { return logsDirectory_; }
  // 0 keeps every file.
  std::size_t maximumNumberOfLogFiles() const { return maximumNumberOfLogFiles_; }
  void setMaximumNumberOfLogFiles(std::size_t count) { maximumNumberOfLogFiles_ = count; }

  // "<bundle identifier> <yyyy-MM-dd--HH-mm-ss-SSS>.log" in the local zone.
  virtual std::string newLogFileName() const;
  // Names made by newLogFileName (an optional " <n>" before ".log" tells apart files of the same moment).
  virtual bool isLogFile(const std::string& fileName) const;

  // Log files of the folder, newest first (by modification time, then by name).
  std::vector<std::filesystem::path> sortedLogFilePaths() const;
  // Creates an empty file under a new name (adding " 1", " 2"... before ".log" when the name is taken),
  // then removes the oldest files beyond the limit, never the new one.
  std::optional<std::filesystem::path> createNewLogFile(pal::Ref<pal::Error>* error = nullptr);
  void deleteOldLogFiles(const std::optional<std::filesystem::path>& keep = std::nullopt);

  std::string className() const override { return "MZRRollingFileManager"; }

 private:
  std::string logsDirectory_;
  std::size_t maximumNumberOfLogFiles_ = 5;
};
