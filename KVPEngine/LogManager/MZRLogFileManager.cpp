#include "KVPEngine/LogManager/MZRLogFileManager.h"

#include <filesystem>

#include "KVPEngine/AppInfoConfig/KVPConfig.h"
#include "pal/foundation/ProcessInfo.h"

MZRLogFileManager::MZRLogFileManager() : MZRRollingFileManager(applicationLogsDirectory()) {
  setMaximumNumberOfLogFiles(5);
}

std::optional<std::string> MZRLogFileManager::applicationSupportDirectoryWithFolderName(
    const std::optional<std::string_view>& name) {
  return KVPConfig::applicationSupportDirectoryWithFolderName(name);
}

std::optional<std::string> MZRLogFileManager::applicationLogsDirectory() {
  auto document = applicationSupportDirectoryWithFolderName(std::nullopt);
  if (!document) {
    return std::nullopt;
  }
  return (std::filesystem::path(*document).parent_path() / "Logs" / pal::ProcessInfo::processName()).string();
}
