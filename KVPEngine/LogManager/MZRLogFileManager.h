#pragma once
// MZRLogFileManager: the application's log folder, "logs" in the program's state folder
// ($XDG_STATE_HOME/<program folder>/logs, beside the crash store), keeping at most 5 log files.

#include <optional>
#include <string>
#include <string_view>

#include "KVPEngine/LogManager/MZRRollingFileManager.h"

class MZRLogFileManager : public MZRRollingFileManager {
 public:
  MZRLogFileManager();

  // The document folder (MZRFileAccess::documentPath()), plus the name as a last component when one is
  // given; created when missing. Nothing, with an error line, when it cannot be created, and for a name that
  // could leave the folder (one holding "/" or "..", or "."). KVPConfig's operation of the same name
  // forwards here.
  static std::optional<std::string> applicationSupportDirectoryWithFolderName(
      const std::optional<std::string_view>& name);
  // The folder the constructor uses (made when the first log file is).
  static std::optional<std::string> applicationLogsDirectory();

  std::string className() const override { return "MZRLogFileManager"; }
};
