/*
 * Sends a request through the shared service and brings its outcome back to the caller. The plain
 * sends narrow down to the one with a serialization hook, while multipart uploads use a separate
 * service entry. Both routes give the service a callback that ends in finish, which runs the
 * caller's block, writes the log lines and delivers the resulting response.
 */
#include "KVPEngine/Network/CGIService/MZRServiceHttpRequest.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/Network/CGIService/MZRKivoLiveService.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/StringUtils.h"

namespace {

// The reply as it goes into the failure line: UTF-8 text, cut short, with line breaks and other control
// characters shown as escapes so that a reply cannot forge log lines.
std::string replyForLog(const pal::Value& responseData) {
  // The limit counts bytes of the reply, not of the output: an escape takes four characters, so
  // 512 control bytes become 2048 characters. A reply that is neither bytes nor a string leaves
  // the text empty.
  constexpr std::size_t kLimit = 512;
  std::string text;
  if (const pal::Bytes* bytes = responseData.asBytes()) {
    text.assign(bytes->begin(), bytes->end());
  } else if (responseData.isString()) {
    text = responseData.stringValue();
  }
  if (!pal::isValidUtf8(text)) {
    return pal::format("<%zu bytes, not UTF-8>", text.size());
  }
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kLimit; ++i) {
    // The unsigned type matters: with a signed char, the bytes of multi-byte UTF-8 characters
    // would be negative, fall below 0x20 and be escaped. A line feed comes out as \x0a.
    auto c = static_cast<unsigned char>(text[i]);
    out += c < 0x20 || c == 0x7f ? pal::format("\\x%02x", c) : std::string(1, text[i]);
  }
  if (text.size() > kLimit) {
    out += "...";
  }
  return out;
}

}  // namespace

pal::Ref<MZRServiceHttpRequest> MZRServiceHttpRequest::initWithURL(std::string urlString,
                                                                   std::int64_t module,
                                                                   std::int64_t method) {
  return std::make_shared<MZRServiceHttpRequest>(std::move(urlString), module, method);
}

pal::Ref<MZRServiceHttpRequest> MZRServiceHttpRequest::initWithURL(std::string urlString,
                                                                   std::int64_t module) {
  return initWithURL(std::move(urlString), module, MZRHttpSessionManager::kMethodUpload);
}

MZRServiceHttpRequest::MZRServiceHttpRequest(std::string urlString, std::int64_t module, std::int64_t method)
    : urlString_(std::move(urlString)), method_(method), module_(module) {}

void MZRServiceHttpRequest::sendRequestWithCompletionHandle(CompletionBlock completion) {
  sendRequestWithProgress(nullptr, std::move(completion));
}

void MZRServiceHttpRequest::sendRequestWithProgress(ProgressBlock progress, CompletionBlock completion) {
  sendRequestWithSerializationBlock(nullptr, std::move(progress), std::move(completion));
}

// The service accepts only GET and POST on this route, so a request made for upload must be sent
// with sendRequestWithFormDataBlock instead.
void MZRServiceHttpRequest::sendRequestWithSerializationBlock(SerializationBlock serialization,
                                                              ProgressBlock progress,
                                                              CompletionBlock completion) {
  if (shouldLog_) {
    MZR_LOG_INFO(pal::format("HttpRequest[%lld] Request", static_cast<long long>(module_)));
  }
  // The callback holds this reference, so the request lives until finish has run even if the
  // caller drops its own. The request must therefore already be owned by a Ref, as initWithURL
  // arranges.
  auto self = sharedFrom<MZRServiceHttpRequest>();
  MZRKivoLiveService::defaultService()->request(
      self, std::move(serialization), std::move(progress),
      [self, completion = std::move(completion)](const pal::Value& responseObject,
                                                 const pal::Ref<pal::Error>& error) {
        self->finish(completion, responseObject, error);
      });
}

void MZRServiceHttpRequest::sendRequestWithFormDataBlock(FormDataBlock formData,
                                                         ProgressBlock progress,
                                                         CompletionBlock completion) {
  if (shouldLog_) {
    MZR_LOG_INFO(pal::format("HttpRequest[%lld] Request", static_cast<long long>(module_)));
  }
  auto self = sharedFrom<MZRServiceHttpRequest>();
  // Unlike request(), this entry maps transport failures to the service's own error before the
  // callback sees them.
  MZRKivoLiveService::defaultService()->sendHttpRequest(
      self, std::move(formData), std::move(progress),
      [self, completion = std::move(completion)](const pal::Value& responseObject,
                                                 const pal::Ref<pal::Error>& error) {
        self->finish(completion, responseObject, error);
      });
}

void MZRServiceHttpRequest::finish(const CompletionBlock& completion,
                                   const pal::Value& responseObject,
                                   const pal::Ref<pal::Error>& error) {
  // Without a block there is no response, so the outcome is only logged and nothing is delivered.
  pal::Ref<MZRServiceHttpResponse> response =
      completion ? completion(sharedFrom<MZRServiceHttpRequest>(), responseObject, error) : nullptr;
  // The block's error takes precedence, so a reply that arrived but was judged bad is logged as a
  // failure. A block cannot hide a transport error from the log: if its response has no error, the
  // transport error is still logged, although the handler below receives null.
  pal::Ref<pal::Error> effectiveError = response && response->error() ? response->error() : error;
  saveLogWithData(responseObject, effectiveError);
  if (!effectiveError && shouldLog_) {
    MZR_LOG_INFO(pal::format("HttpRequest[%lld] Response", static_cast<long long>(module_)));
  }
  if (!response || !response->completionHandle()) {
    return;
  }
  // The queued block captures the response, which keeps the handler and its arguments alive until
  // the main queue gets to it. Otherwise the handler runs in place, on whatever thread called
  // finish, and holds that thread up until it returns.
  if (completionOnMainThread_) {
    pal::DispatchQueue::main()->async(
        [response] { response->completionHandle()(response->responseObject(), response->error()); });
  } else {
    response->completionHandle()(response->responseObject(), response->error());
  }
}

pal::Ref<pal::Error> MZRServiceHttpRequest::responseError(
    std::int64_t code,
    std::int64_t detailCode,
    const std::optional<pal::Dictionary>& userInfo) const {
  return MZRCgiServiceError::errorWithDomain(errorDomain_, module_, code, detailCode, userInfo);
}

void MZRServiceHttpRequest::saveLogWithData(const pal::Value& responseData,
                                            const pal::Ref<pal::Error>& error) const {
  if (!error) {
    return;
  }
  // With module 7, code 130006 and detail code 12 the line begins "HttpRequest[7]
  // ErrorCode:130006.12". The casts are needed because %lld expects long long, which std::int64_t
  // is not on every platform.
  MZR_LOG_ERROR(pal::format("HttpRequest[%lld] ErrorCode:%lld.%lld Error:%s ResponseData:%s",
                            static_cast<long long>(module_), static_cast<long long>(error->code()),
                            static_cast<long long>(MZRCgiServiceError::detailCode(*error)),
                            error->description().c_str(), replyForLog(responseData).c_str()));
}
