#pragma once
// MZRHttpSessionManager: what the services send requests through: a request by method and content type
// with headers, time-out and cookie setting for that one request, a multipart upload and a download. This
// base answers nothing; defaultManager() is the process-wide implementation over the HTTP client.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "KVPEngine/Network/CGIService/MZRHttpClientSession.h"
#include "KVPEngine/Network/CGIService/MZRHttpUploadeDataSource.h"
#include "KVPEngine/Network/CGIService/MZRURLRequest.h"
#include "KVPEngine/Network/CGIService/MZRURLSessionTask.h"
#include "pal/foundation/Object.h"

class MZRHttpSessionManager : public pal::Object {
 public:
  using Head = std::optional<std::map<std::string, std::string>>;
  using SerializationBlock = std::function<void(MZRURLRequest& request)>;
  using ProgressBlock = MZRHttpClientSession::ProgressBlock;
  using SuccessBlock = MZRHttpClientSession::SuccessBlock;
  using FailureBlock = MZRHttpClientSession::FailureBlock;
  using FormDataBlock = std::function<void(MZRHttpUploadeDataSource& formData)>;
  using DestinationBlock = MZRHttpClientSession::DestinationBlock;
  using DownloadCompletion = MZRHttpClientSession::DownloadCompletion;

  // Request methods and content types as the request objects number them.
  static constexpr std::int64_t kMethodGET = 0;
  static constexpr std::int64_t kMethodPOST = 1;
  static constexpr std::int64_t kMethodUpload = 3;
  static constexpr std::int64_t kContentTypeForm = 0;
  static constexpr std::int64_t kContentTypeJSON = 1;
  static constexpr std::int64_t kContentTypePropertyList = 2;

  // The one process-wide MZRHttpSessionManagerURLSession, made on first use from any thread.
  static pal::Ref<MZRHttpSessionManager> defaultManager();

  bool bHTTPShouldHandleCookies() const { return handleCookies_.load(); }
  void setBHTTPShouldHandleCookies(bool handle) { handleCookies_.store(handle); }
  std::int64_t timeOut() const { return timeOut_.load(); }
  void setTimeOut(std::int64_t seconds) { timeOut_.store(seconds); }

  // The started task, or nothing (this base always answers nothing).
  virtual pal::Ref<MZRURLSessionTask> requestMethod(std::int64_t method,
                                                    const std::string& URLString,
                                                    const Head& head,
                                                    const pal::Value& parameters,
                                                    std::int64_t contentType,
                                                    SerializationBlock serializationBlock,
                                                    ProgressBlock progress,
                                                    SuccessBlock success,
                                                    FailureBlock failure);
  virtual pal::Ref<MZRURLSessionTask> uploadRequestWith(const std::string& URLString,
                                                        const Head& head,
                                                        const pal::Value& parameters,
                                                        FormDataBlock formData,
                                                        ProgressBlock progress,
                                                        SuccessBlock success,
                                                        FailureBlock failure);
  virtual pal::Ref<MZRURLSessionTask> downloadRequestWith(const std::string& URLString,
                                                          const Head& head,
                                                          const pal::Value& parameters,
                                                          ProgressBlock progress,
                                                          DestinationBlock destination,
                                                          DownloadCompletion completionHandler);

  std::string className() const override { return "MZRHttpSessionManager"; }

 private:
  std::atomic<bool> handleCookies_{false};
  std::atomic<std::int64_t> timeOut_{0};
};
