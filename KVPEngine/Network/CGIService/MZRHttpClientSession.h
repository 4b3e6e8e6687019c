#pragma once
// MZRHttpClientSession: one HTTP client session: a request serializer, the queue its completions run on,
// TLS peer verification, and GET, POST, multipart-upload and download operations that start a transfer
// and answer its task. Reply bodies are handed over as raw bytes, undecoded.

#include <filesystem>
#include <functional>
#include <string>

#include "KVPEngine/Network/CGIService/MZRHttpRequestSerializer.h"
#include "KVPEngine/Network/CGIService/MZRURLSessionTask.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

class MZRHttpClientSession : public pal::Object {
 public:
  using ProgressBlock = std::function<void(const MZRHttpProgress&)>;
  using SuccessBlock =
      std::function<void(const pal::Ref<MZRURLSessionTask>& task, const pal::Value& responseObject)>;
  using FailureBlock =
      std::function<void(const pal::Ref<MZRURLSessionTask>& task, const pal::Ref<pal::Error>& error)>;
  using DestinationBlock = std::function<std::filesystem::path(const std::filesystem::path& temporary)>;
  using DownloadCompletion = std::function<void(const std::optional<std::filesystem::path>& file,
                                                const pal::Ref<pal::Error>& error)>;

  // Without a completion queue, completions run on the main queue.
  MZRHttpClientSession(pal::Ref<MZRHttpRequestSerializer> requestSerializer,
                       pal::Ref<pal::DispatchQueue> completionQueue);

  const pal::Ref<MZRHttpRequestSerializer>& requestSerializer() const { return requestSerializer_; }
  const pal::Ref<pal::DispatchQueue>& completionQueue() const { return completionQueue_; }

  // The reply object of a success is the body as bytes. A transport failure, or a status outside
  // 200-299, calls the failure block. Either runs on the completion queue.
  pal::Ref<MZRURLSessionTask> GET(const std::string& URLString,
                                  const pal::Value& parameters,
                                  ProgressBlock downloadProgress,
                                  SuccessBlock success,
                                  FailureBlock failure);
  pal::Ref<MZRURLSessionTask> POST(const std::string& URLString,
                                   const pal::Value& parameters,
                                   ProgressBlock uploadProgress,
                                   SuccessBlock success,
                                   FailureBlock failure);
  pal::Ref<MZRURLSessionTask> POST(
      const std::string& URLString,
      const pal::Value& parameters,
      const std::function<void(const pal::Ref<MZRMultipartFormData>&)>& bodyBlock,
      ProgressBlock uploadProgress,
      SuccessBlock success,
      FailureBlock failure);
  // The body goes to a temporary file, then to the path the destination block answers for it.
  pal::Ref<MZRURLSessionTask> downloadTaskWithRequest(const MZRURLRequest& request,
                                                      ProgressBlock downloadProgress,
                                                      DestinationBlock destination,
                                                      DownloadCompletion completionHandler);

  std::string className() const override { return "MZRHttpClientSession"; }

 private:
  pal::Ref<MZRURLSessionTask> dataTask(std::optional<MZRURLRequest> request,
                                       const pal::Ref<pal::Error>& serializationError,
                                       ProgressBlock uploadProgress,
                                       ProgressBlock downloadProgress,
                                       SuccessBlock success,
                                       FailureBlock failure);

  const pal::Ref<MZRHttpRequestSerializer> requestSerializer_;
  const pal::Ref<pal::DispatchQueue> completionQueue_;
};
