#pragma once
// LogUploader: sends a log archive with libcurl as an HTTP POST of multipart form data: one text field per
// request pair and the archive as the file field "logfile". Only http and https addresses are accepted.

#include <filesystem>
#include <string>

#include "outside/logupload/LogUploadRequest.h"
#include "pal/foundation/Error.h"

class LogUploader {
 public:
  static constexpr const char* kFileField = "logfile";

  // True when the server answered with a 2xx status.
  static bool upload(const std::string& address,
                     const std::filesystem::path& archive,
                     const LogUploadRequest& request,
                     pal::Ref<pal::Error>* error = nullptr);
};
