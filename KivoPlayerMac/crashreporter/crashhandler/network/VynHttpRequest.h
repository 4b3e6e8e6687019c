#pragma once
// VynHttpRequest: one asynchronous HTTP exchange of the crash reporter. libcurl moves the bytes on a
// worker thread; the completion (data, response, error) runs on the main queue, once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

// What is sent. There is no local cache, so every exchange goes to the server (a reload).
struct VynUrlRequest {
  std::string url;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<pal::Bytes> body;
  std::chrono::seconds timeout{60};
};

// What came back besides the bytes.
struct VynUrlResponse {
  std::int64_t statusCode = 0;
  // The Content-Length the server announced; -1 when it announced none.
  std::int64_t expectedContentLength = -1;
};

inline constexpr const char* kVynHttpTransportErrorDomain = "VynHttpTransportErrorDomain";

class VynHttpRequest : public pal::Object {
 public:
  using CompletionBlock = std::function<void(const std::optional<pal::Bytes>& data,
                                             const std::optional<VynUrlResponse>& response,
                                             const pal::Ref<pal::Error>& error)>;
  // An answer longer than this ends the exchange with a transport error.
  static constexpr std::size_t kMaxResponseLength = 16 * 1024 * 1024;

  static pal::Ref<VynHttpRequest> initWithUrlRequest(VynUrlRequest request, CompletionBlock completion);
  // A POST with the crash reporter's headers to the given address (the crash module's crash-report
  // address when none is given) with a 120 s timeout.
  static pal::Ref<VynHttpRequest> initWithUrlString(const std::optional<std::string>& url,
                                                    const std::optional<pal::Bytes>& requestData,
                                                    CompletionBlock completion);

  // Starts the exchange unless one is running or no completion is set.
  void start();
  // Stops waiting: the completion is dropped (the transfer itself runs to its end and is discarded).
  void cancel();
  void sendUrlConnectionRequest();

  bool isLoading() const;
  const VynUrlRequest& request() const { return request_; }
  pal::Ref<pal::Object> dataTask() const { return dataTask_; }
  void setDataTask(pal::Ref<pal::Object> task) { dataTask_ = std::move(task); }

  std::string className() const override { return "VynHttpRequest"; }

  // One blocking exchange on the calling thread (what the worker runs).
  static void perform(const VynUrlRequest& request,
                      std::optional<pal::Bytes>& data,
                      std::optional<VynUrlResponse>& response,
                      pal::Ref<pal::Error>& error);

 private:
  void complete(const std::optional<pal::Bytes>& data,
                const std::optional<VynUrlResponse>& response,
                const pal::Ref<pal::Error>& error);

  mutable std::mutex mutex_;
  VynUrlRequest request_;
  CompletionBlock completionBlock_;
  pal::Ref<pal::Object> dataTask_;
  bool loading_ = false;
};
