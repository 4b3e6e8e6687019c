/*
 * Sends requests through one of three client sessions picked by content type, and downloads
 * through a fourth. A request lends its time-out, handler, header fields and cookie setting to the
 * session's shared serializer, starts the task, and then takes back all but the cookie setting.
 * Because the serializer is shared, two overlapping calls for one content type would see each
 * other's values. Uploads use the form session, with the values its serializer holds at that
 * moment.
 */
#include "KVPEngine/Network/CGIService/MZRHttpSessionManagerURLSession.h"

#include "KVPEngine/Network/CGIService/MZRHttpUploadDataFormatter.h"

namespace {

// Gives the serializer the resting time-out of 15 seconds in place of its built-in 60, then ties
// the session to the shared completion queue.
pal::Ref<MZRHttpClientSession> makeSession(MZRHttpRequestSerializer::Encoding encoding) {
  auto serializer = std::make_shared<MZRHttpRequestSerializer>(encoding);
  serializer->setTimeoutInterval(MZRHttpSessionManagerURLSession::kSessionTimeoutInterval);
  return std::make_shared<MZRHttpClientSession>(serializer,
                                                MZRHttpSessionManagerURLSession::completionQueue());
}

}  // namespace

// The content type numbers 0, 1 and 2 serve as array indexes, so a new content type needs a larger
// array as well.
MZRHttpSessionManagerURLSession::MZRHttpSessionManagerURLSession() {
  sessions_[kContentTypeForm] = makeSession(MZRHttpRequestSerializer::Encoding::Form);
  sessions_[kContentTypeJSON] = makeSession(MZRHttpRequestSerializer::Encoding::JSON);
  sessions_[kContentTypePropertyList] = makeSession(MZRHttpRequestSerializer::Encoding::PropertyList);
  // The download session is made without makeSession, so its serializer keeps the default time-out
  // of 60 seconds.
  downloadSession_ = std::make_shared<MZRHttpClientSession>(
      std::make_shared<MZRHttpRequestSerializer>(MZRHttpRequestSerializer::Encoding::Form),
      completionQueue());
  // The base class starts with cookies off, so they are turned on here.
  setBHTTPShouldHandleCookies(true);
}

pal::Ref<pal::DispatchQueue> MZRHttpSessionManagerURLSession::completionQueue() {
  static const pal::Ref<pal::DispatchQueue> queue =
      pal::DispatchQueue::makeConcurrent(kMZRHttpCompletionQueueLabel);
  return queue;
}

pal::Ref<MZRHttpClientSession> MZRHttpSessionManagerURLSession::sessionManager(
    std::int64_t contentType) const {
  std::lock_guard lock(sessionsMutex_);
  // The check comes before the cast to an unsigned index. Both -1 and 3 end up at the form
  // session.
  if (contentType < 0 || contentType >= static_cast<std::int64_t>(sessions_.size())) {
    contentType = kContentTypeForm;
  }
  return sessions_[static_cast<std::size_t>(contentType)];
}

pal::Ref<MZRURLSessionTask> MZRHttpSessionManagerURLSession::requestMethod(
    std::int64_t method,
    const std::string& URLString,
    const Head& head,
    const pal::Value& parameters,
    std::int64_t contentType,
    SerializationBlock serializationBlock,
    ProgressBlock progress,
    SuccessBlock success,
    FailureBlock failure) {
  // Other methods, kMethodUpload among them, are turned away before a serializer is touched, and
  // no block is called.
  if (method != kMethodGET && method != kMethodPOST) {
    return nullptr;
  }
  auto session = sessionManager(contentType);
  const auto& serializer = session->requestSerializer();
  // timeOut() is 0 until someone sets it, and the transfer loop treats a time-out of 0 as 60
  // seconds.
  serializer->setTimeoutInterval(static_cast<double>(timeOut()));
  serializer->setSerializationHandler(std::move(serializationBlock));
  // Fields this request replaces are put back afterwards, so a request never changes the next one's.
  std::map<std::string, std::optional<std::string>> replaced;
  if (head) {
    for (const auto& [name, value] : *head) {
      // The old value must be read before the new one is written. A field that was absent is kept
      // as nullopt, so restoring it removes the field again.
      replaced.emplace(name, serializer->valueForHTTPHeaderField(name));
      serializer->setValueForHTTPHeaderField(value, name);
    }
  }
  // This setting needs no putting back, as the next call compares it with the manager's value
  // again.
  if (serializer->HTTPShouldHandleCookies() != bHTTPShouldHandleCookies()) {
    serializer->setHTTPShouldHandleCookies(bHTTPShouldHandleCookies());
  }
  // The task has to be created while the borrowed values are still on the serializer.
  pal::Ref<MZRURLSessionTask> task =
      method == kMethodPOST
          ? session->POST(URLString, parameters, std::move(progress), std::move(success), std::move(failure))
          : session->GET(URLString, parameters, std::move(progress), std::move(success), std::move(failure));
  for (const auto& [name, previous] : replaced) {
    serializer->setValueForHTTPHeaderField(previous, name);
  }
  // Clearing the handler also lets go of whatever the caller's block has captured.
  serializer->setSerializationHandler(nullptr);
  serializer->setTimeoutInterval(kSessionTimeoutInterval);
  return task;
}

pal::Ref<MZRURLSessionTask> MZRHttpSessionManagerURLSession::uploadRequestWith(const std::string& URLString,
                                                                               const Head&,
                                                                               const pal::Value& parameters,
                                                                               FormDataBlock formData,
                                                                               ProgressBlock progress,
                                                                               SuccessBlock success,
                                                                               FailureBlock failure) {
  // The caller's block gets a formatter around the multipart body instead of the body itself, so
  // it needs no knowledge of that class. Without a block the body holds just the parameters.
  auto bodyBlock = [formData = std::move(formData)](const pal::Ref<MZRMultipartFormData>& body) {
    if (formData) {
      auto formatter = MZRHttpUploadDataFormatter::formattterWithFormData(body);
      formData(*formatter);
    }
  };
  return sessionManager(kContentTypeForm)
      ->POST(URLString, parameters, bodyBlock, std::move(progress), std::move(success), std::move(failure));
}

pal::Ref<MZRURLSessionTask> MZRHttpSessionManagerURLSession::downloadRequestWith(
    const std::string& URLString,
    const Head&,
    const pal::Value&,
    ProgressBlock progress,
    DestinationBlock destination,
    DownloadCompletion completionHandler) {
  // The request is filled in by hand and does not pass through a serializer, so everything but the
  // address keeps its default.
  MZRURLRequest request;
  request.URL = URLString;
  return downloadSession_->downloadTaskWithRequest(request, std::move(progress), std::move(destination),
                                                   std::move(completionHandler));
}
