#pragma once
// MZRLogUploadHelper: starts the log-upload helper program for one upload, passing it eight key/value pairs
// (sixteen arguments): the application version, the folder of log files, why the upload happens, and so
// on. The helper packs the folder and sends it; this object neither waits for it nor reads its output.

#include <optional>
#include <string>
#include <vector>

#include "KVPEngine/LogUploadHelper/MZRHelperLauncher.h"
#include "pal/foundation/Object.h"

inline constexpr char kMZRLogUploadDefaultReason[] = "Default Upload";

class MZRLogUploadHelper : public pal::Object {
 public:
  MZRLogUploadHelper() : uploadReason_(kMZRLogUploadDefaultReason) {}
  explicit MZRLogUploadHelper(std::optional<std::string> uploadReason)
      : uploadReason_(std::move(uploadReason)) {}

  bool showDialog() const { return showDialog_; }
  void setShowDialog(bool show) { showDialog_ = show; }
  bool keyUpload() const { return keyUpload_; }
  void setKeyUpload(bool keyUpload) { keyUpload_ = keyUpload; }
  const std::optional<std::string>& errorCode() const { return errorCode_; }
  void setErrorCode(std::optional<std::string> code) { errorCode_ = std::move(code); }
  const std::optional<std::string>& uploadReason() const { return uploadReason_; }
  void setUploadReason(std::optional<std::string> reason) { uploadReason_ = std::move(reason); }

  // The folder to upload. When not set: the logs folder of the first registered file logger, else (with an
  // error line) the logging layer's default logs folder; kept once found.
  const std::string& logDirectory();
  void setLogDirectory(std::string directory) { logDirectory_ = std::move(directory); }

  // The sixteen arguments, in their fixed order; a missing value is "".
  std::vector<std::string> arguments();

  // Starts the helper and returns at once. False, logged and with the error, when the helper is missing or
  // cannot be started.
  bool upload(pal::Ref<pal::Error>* error = nullptr);
  bool uploadLogFileWithReason(std::string reason, bool showDialog, pal::Ref<pal::Error>* error = nullptr);
  bool uploadLogFileWithReason(std::string reason,
                               std::string logDirectory,
                               bool showDialog,
                               pal::Ref<pal::Error>* error = nullptr);

  // Runs on a private thread when the started helper has ended (for tests and diagnostics).
  void setTerminationHandler(MZRHelperLauncher::TerminationHandler handler) { onExit_ = std::move(handler); }

  std::string className() const override { return "MZRLogUploadHelper"; }

 private:
  bool showDialog_ = false;
  bool keyUpload_ = false;
  std::optional<std::string> logDirectory_;
  std::optional<std::string> errorCode_;
  std::optional<std::string> uploadReason_;
  MZRHelperLauncher::TerminationHandler onExit_;
};
