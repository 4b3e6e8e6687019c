#pragma once
// LogUploader: sends a log archive with libcurl as an HTTP POST of multipart form data: one text field per
// request pair and the archive as the file field "logfile". Only https addresses (verified) are accepted,
// and plain http ones to this machine's loopback (pal/net/TransportSecurity.h).

#include <filesystem>
#include <string>

#include "outside/logupload/LogUploadRequest.h"
#include "pal/foundation/Error.h"

class LogUploader {
 public:
  static constexpr const char* kFileField = "logfile";
  // The error code of an address the transport rule refuses (nothing is sent).
  static constexpr long kRefusedCode = -1022;

  // True when the server answered with a 2xx status. A refused address fails with kRefusedCode and the
  // reason as the error's description, which the caller logs.
  static bool upload(const std::string& address,
                     const std::filesystem::path& archive,
                     const LogUploadRequest& request,
                     pal::Ref<pal::Error>* error = nullptr);
};
