#pragma once
// MZRServiceHttpRequest: one request of the services: address, method, header fields, parameters and
// their encoding, time-out, module number, and where its completion runs. Sending goes through the
// service onto the network request queue; the caller's block turns the outcome into a response, whose
// completion then runs on the main queue (or at once, when the request says so). Configure a request
// before sending it; it is not changed afterwards.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/CGIService/MZRHttpSessionManager.h"
#include "KVPEngine/Network/CGIService/MZRServiceHttpResponse.h"
#include "pal/foundation/Object.h"

class MZRServiceHttpRequest : public pal::Object {
 public:
  using SerializationBlock = MZRHttpSessionManager::SerializationBlock;
  using ProgressBlock = MZRHttpSessionManager::ProgressBlock;
  using FormDataBlock = MZRHttpSessionManager::FormDataBlock;
  // Decides what an outcome means: (this request, the reply object, the transport error) to a response,
  // or nothing.
  using CompletionBlock =
      std::function<pal::Ref<MZRServiceHttpResponse>(const pal::Ref<MZRServiceHttpRequest>& request,
                                                     const pal::Value& responseObject,
                                                     const pal::Ref<pal::Error>& error)>;

  static constexpr std::int64_t kDefaultTimeOut = 20;

  // method: 0 GET, 1 POST, 3 multipart upload.
  static pal::Ref<MZRServiceHttpRequest> initWithURL(std::string urlString,
                                                     std::int64_t module,
                                                     std::int64_t method);
  // An upload request (method 3).
  static pal::Ref<MZRServiceHttpRequest> initWithURL(std::string urlString, std::int64_t module);
  MZRServiceHttpRequest(std::string urlString, std::int64_t module, std::int64_t method);

  bool shouldHandleCookies() const { return shouldHandleCookies_; }
  void setShouldHandleCookies(bool value) { shouldHandleCookies_ = value; }
  bool shouldLog() const { return shouldLog_; }
  void setShouldLog(bool value) { shouldLog_ = value; }
  bool completionOnMainThread() const { return completionOnMainThread_; }
  void setCompletionOnMainThread(bool value) { completionOnMainThread_ = value; }
  bool background() const { return background_; }
  void setBackground(bool value) { background_ = value; }
  const std::string& urlString() const { return urlString_; }
  std::int64_t method() const { return method_; }
  const MZRHttpSessionManager::Head& head() const { return head_; }
  void setHead(MZRHttpSessionManager::Head head) { head_ = std::move(head); }
  const pal::Value& parameter() const { return parameter_; }
  void setParameter(pal::Value parameter) { parameter_ = std::move(parameter); }
  std::int64_t parameterType() const { return parameterType_; }
  void setParameterType(std::int64_t type) { parameterType_ = type; }
  std::int64_t timeOut() const { return timeOut_; }
  void setTimeOut(std::int64_t seconds) { timeOut_ = seconds; }
  std::int64_t module() const { return module_; }
  const std::string& errorDomain() const { return errorDomain_; }
  void setErrorDomain(std::string domain) { errorDomain_ = std::move(domain); }

  void sendRequestWithCompletionHandle(CompletionBlock completion);
  void sendRequestWithProgress(ProgressBlock progress, CompletionBlock completion);
  void sendRequestWithSerializationBlock(SerializationBlock serialization,
                                         ProgressBlock progress,
                                         CompletionBlock completion);
  // Multipart upload: the body block adds the parts.
  void sendRequestWithFormDataBlock(FormDataBlock formData,
                                    ProgressBlock progress,
                                    CompletionBlock completion);

  // An error of this request's domain and module.
  pal::Ref<pal::Error> responseError(std::int64_t code,
                                     std::int64_t detailCode,
                                     const std::optional<pal::Dictionary>& userInfo = std::nullopt) const;
  // Writes the failure line for the error (nothing without one), whatever shouldLog says.
  void saveLogWithData(const pal::Value& responseData, const pal::Ref<pal::Error>& error) const;

  std::string className() const override { return "MZRServiceHttpRequest"; }

 private:
  // Steps 3 to 6 of a send: the caller's block, the failure line, the response line, and the delivery.
  void finish(const CompletionBlock& completion,
              const pal::Value& responseObject,
              const pal::Ref<pal::Error>& error);

  bool shouldHandleCookies_ = true;
  bool shouldLog_ = true;
  bool completionOnMainThread_ = true;
  bool background_ = false;
  const std::string urlString_;
  const std::int64_t method_;
  MZRHttpSessionManager::Head head_;
  pal::Value parameter_;
  std::int64_t parameterType_ = MZRHttpSessionManager::kContentTypeForm;
  std::int64_t timeOut_ = kDefaultTimeOut;
  const std::int64_t module_;
  std::string errorDomain_ = MZRCgiServiceErrorDomain;
};
