#pragma once
// LogUploadRequest: what the log-upload helper is asked to do, read from its command line: eight key/value
// pairs (LogUploadCenterKivoNumber, ...AppVersion, ...KeyUpload, ...LogDirectory, ...UploadSource,
// ...ErrorCode, ...ShowDialog, ...ChannelId).

#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

struct LogUploadRequest {
  static constexpr const char* kLogDirectoryKey = "LogUploadCenterLogDirectory";
  static const std::vector<std::string>& keys();

  // The pairs in the order the launcher gives them.
  std::vector<std::pair<std::string, std::string>> fields;

  // From the arguments after the program name: an even count, every key one of keys(), each at most once,
  // and a log directory that is an existing folder. Nothing, with the error, otherwise.
  static std::optional<LogUploadRequest> parse(const std::vector<std::string>& arguments,
                                               pal::Ref<pal::Error>* error = nullptr);

  std::string value(const std::string& key) const;
  std::string logDirectory() const { return value(kLogDirectoryKey); }
};
