/*
 * Sets up the rolling log folder and, apart from that, resolves folders under the document folder.
 * A folder name is checked, joined to the document path and then created; a failure at any of
 * these steps gives nothing.
 */
#include "KVPEngine/LogManager/MZRLogFileManager.h"

#include <filesystem>

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace {

// The ".." test looks anywhere in the name, so "a..b" is refused as well as "..".
bool isSafeFolderName(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos && name != ".";
}

}  // namespace

MZRLogFileManager::MZRLogFileManager() : MZRRollingFileManager(applicationLogsDirectory()) {
  setMaximumNumberOfLogFiles(5);
}

std::optional<std::string> MZRLogFileManager::applicationSupportDirectoryWithFolderName(
    const std::optional<std::string_view>& name) {
  // Checked before a path is built, so a refused name creates no folder.
  if (name && !isSafeFolderName(*name)) {
    MZR_LOG_ERROR("Refused folder name '" + std::string(*name) + "' that leaves the application folder.");
    return std::nullopt;
  }
  auto document = MZRFileAccess::documentPath();
  if (!document) {
    return std::nullopt;
  }
  std::string path = name ? pal::stringByAppendingPathComponent(*document, *name) : *document;
  if (!MZRFileAccess::createFolderIfNeededAtPath(path)) {
    MZR_LOG_ERROR(pal::format("Create Directory at %s failed.", path.c_str()));
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> MZRLogFileManager::applicationLogsDirectory() {
  return pal::StandardFolders::programStateDirectory() + "/logs";
}
