#pragma once
// MZRURLRequest: one HTTP request as the HTTP layer builds it before it is sent: method, address, header
// fields in order, body, idle time-out and the cookie setting. A serialization hook receives it mutable.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pal/foundation/Value.h"

class MZRMultipartFormData;

// What progress blocks receive: bytes done and bytes expected (0 when unknown).
struct MZRHttpProgress {
  std::int64_t completedUnitCount = 0;
  std::int64_t totalUnitCount = 0;
};

struct MZRURLRequest {
  std::string HTTPMethod = "GET";
  std::string URL;
  std::vector<std::pair<std::string, std::string>> headerFields;
  pal::Bytes HTTPBody;
  // Seconds without any data moving before the request fails with a time-out.
  double timeoutInterval = 60.0;
  bool HTTPShouldHandleCookies = true;
  // The most response-body bytes (after content decoding) the request takes; a longer body fails the
  // request with MZRURLErrorDataLengthExceedsMaximum. Unset: kMaxAnswerBytes for an answer held in
  // memory (every service's answer is a small JSON or text document), kMaxDownloadBytes for a download
  // written to a file.
  static constexpr std::uint64_t kMaxAnswerBytes = 4ull * 1024 * 1024;
  static constexpr std::uint64_t kMaxDownloadBytes = 1024ull * 1024 * 1024;
  std::optional<std::uint64_t> maxResponseBytes;
  // Set for a multipart upload: the body is built from these parts when the transfer starts.
  std::shared_ptr<MZRMultipartFormData> multipartBody;

  // Header names compare without regard to case; a new value replaces the old one, nullopt removes it.
  std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
  void setValueForHTTPHeaderField(const std::optional<std::string>& value, std::string_view field);
};
