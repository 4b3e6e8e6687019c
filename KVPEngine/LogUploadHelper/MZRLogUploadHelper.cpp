/*
 * Collects the settings of one upload, flattens them into key/value arguments and passes them to
 * MZRHelperLauncher. Both uploadLogFileWithReason forms store their parameters in the object and
 * then call upload, so those values also apply to later uploads. The arguments are built inside
 * upload, so setters must be called before it.
 */
#include "KVPEngine/LogUploadHelper/MZRLogUploadHelper.h"

#include "KVPEngine/AppInfoConfig/KVPConfig.h"
#include "KVPEngine/LogManager/MZRFileLogger.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/StringUtils.h"

// A folder that was set or found earlier is returned without another search, so loggers registered
// later do not change it.
const std::string& MZRLogUploadHelper::logDirectory() {
  if (logDirectory_) {
    return *logDirectory_;
  }
  for (const auto& logger : MZRLog::allLoggers()) {
    if (auto fileLogger = std::dynamic_pointer_cast<MZRFileLogger>(logger)) {
      const std::string& folder = fileLogger->logFileManager()->logsDirectory();
      if (!folder.empty()) {
        logDirectory_ = folder;
        return *logDirectory_;
      }
      // Only the first file logger counts: if its folder is empty, the default is used, not the
      // folder of a later logger.
      break;
    }
  }
  MZR_LOG_ERROR("No file logger is registered; uploading the default logs folder.");
  logDirectory_ = MZRRollingFileManager::defaultLogsDirectory();
  return *logDirectory_;
}

// Keys and values alternate, so a missing optional still fills its place with "" to keep the
// following pairs aligned.
std::vector<std::string> MZRLogUploadHelper::arguments() {
  return {
      "LogUploadCenterKivoNumber",   "",
      "LogUploadCenterAppVersion",   KVPConfig::appVersion(),
      "LogUploadCenterKeyUpload",    keyUpload_ ? "1" : "0",
      "LogUploadCenterLogDirectory", logDirectory(),
      "LogUploadCenterUploadSource", uploadReason_.value_or(""),
      "LogUploadCenterErrorCode",    errorCode_.value_or(""),
      "LogUploadCenterShowDialog",   showDialog_ ? "1" : "0",
      "LogUploadCenterChannelId",    std::to_string(KVPConfig::appChannelInfo()->appChannelID()),
  };
}

bool MZRLogUploadHelper::upload(pal::Ref<pal::Error>* error) {
  // Both steps report into this local error, so the log line below has a description even when the
  // caller passed no error pointer.
  pal::Ref<pal::Error> failure;
  auto program = MZRHelperLauncher::helperExecutablePath(MZRHelperLauncher::kLogUploadHelperName, &failure);
  auto args = arguments();
  if (program) {
    MZR_LOG_INFO("start new process to upload log\n launch path " + program->string() + " \n paramater " +
                 pal::join(args, ", ") + "  ");
    // The handler is copied, not moved, so it also serves the next upload.
    if (MZRHelperLauncher::launch(*program, args, onExit_, &failure)) {
      return true;
    }
  }
  MZR_LOG_ERROR("The log-upload helper could not be started: " + failure->description());
  if (error) {
    *error = failure;
  }
  return false;
}

bool MZRLogUploadHelper::uploadLogFileWithReason(std::string reason,
                                                 bool showDialog,
                                                 pal::Ref<pal::Error>* error) {
  uploadReason_ = std::move(reason);
  showDialog_ = showDialog;
  return upload(error);
}

bool MZRLogUploadHelper::uploadLogFileWithReason(std::string reason,
                                                 std::string logDirectory,
                                                 bool showDialog,
                                                 pal::Ref<pal::Error>* error) {
  uploadReason_ = std::move(reason);
  // Replaces a folder found earlier; the shorter form leaves it as it is.
  logDirectory_ = std::move(logDirectory);
  showDialog_ = showDialog;
  return upload(error);
}
