/*
 * Turns GET, POST, multipart and download calls into transfers on the shared MZRHttpTransferLoop
 * and returns a task for each. The data calls meet in dataTask; downloads build their own
 * transfer. A TransferHandle connects the task's cancel with the loop's identifier, which is known
 * only after the start. When a transfer ends, its completion marks the task completed and then
 * posts the caller's block to the completion queue, while progress blocks are handed directly to
 * the loop.
 */
#include "KVPEngine/Network/CGIService/MZRHttpClientSession.h"

#include <atomic>

#include "KVPEngine/Network/CGIService/MZRHttpTransferLoop.h"
#include "pal/foundation/UUID.h"

namespace {

// Numbers start at 1 and are shared by all sessions of the process. They are separate from the
// transfer identifiers that the loop gives out.
std::uint64_t nextTaskIdentifier() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// Lets a task's cancel reach a transfer that is started only after the task exists.
struct TransferHandle : std::enable_shared_from_this<TransferHandle> {
  // 0 means that no transfer has been started, so cancel has nothing to pass to the loop yet.
  std::atomic<std::uint64_t> identifier{0};
  std::atomic<bool> cancelled{false};

  // The cancel block holds a strong reference, so the handle lives as long as the block does.
  // shared_from_this requires the handle to be owned by a shared_ptr already.
  pal::Ref<MZRURLSessionTask> makeTask(const MZRURLRequest& request) {
    return std::make_shared<MZRURLSessionTask>(nextTaskIdentifier(), request, [self = shared_from_this()] {
      self->cancelled = true;
      if (auto started = self->identifier.load()) {
        MZRHttpTransferLoop::shared().cancel(started);
      }
    });
  }

  // start stores the identifier and then reads the flag, while cancel sets the flag and then reads
  // the identifier. Whatever the interleaving, at least one side sees the other's write, so a
  // cancel during the start still reaches the loop. If both see it, the loop is asked twice.
  void start(MZRHttpTransfer transfer) {
    identifier = MZRHttpTransferLoop::shared().start(std::move(transfer));
    if (cancelled) {
      MZRHttpTransferLoop::shared().cancel(identifier);
    }
  }
};

}  // namespace

// The serializer must not be null, since GET and POST use it without a check.
MZRHttpClientSession::MZRHttpClientSession(pal::Ref<MZRHttpRequestSerializer> requestSerializer,
                                           pal::Ref<pal::DispatchQueue> completionQueue)
    : requestSerializer_(std::move(requestSerializer)),
      completionQueue_(completionQueue ? std::move(completionQueue) : pal::DispatchQueue::main()) {}

pal::Ref<MZRURLSessionTask> MZRHttpClientSession::GET(const std::string& URLString,
                                                      const pal::Value& parameters,
                                                      ProgressBlock downloadProgress,
                                                      SuccessBlock success,
                                                      FailureBlock failure) {
  pal::Ref<pal::Error> error;
  auto request = requestSerializer_->requestWithMethod("GET", URLString, parameters, &error);
  // A request that could not be built is passed on as well, so that dataTask reports the error in
  // one place.
  return dataTask(std::move(request), error, nullptr, std::move(downloadProgress), std::move(success),
                  std::move(failure));
}

pal::Ref<MZRURLSessionTask> MZRHttpClientSession::POST(const std::string& URLString,
                                                       const pal::Value& parameters,
                                                       ProgressBlock uploadProgress,
                                                       SuccessBlock success,
                                                       FailureBlock failure) {
  pal::Ref<pal::Error> error;
  auto request = requestSerializer_->requestWithMethod("POST", URLString, parameters, &error);
  return dataTask(std::move(request), error, std::move(uploadProgress), nullptr, std::move(success),
                  std::move(failure));
}

pal::Ref<MZRURLSessionTask> MZRHttpClientSession::POST(
    const std::string& URLString,
    const pal::Value& parameters,
    const std::function<void(const pal::Ref<MZRMultipartFormData>&)>& bodyBlock,
    ProgressBlock uploadProgress,
    SuccessBlock success,
    FailureBlock failure) {
  // No error is collected from this builder, so dataTask receives a null one.
  auto request = requestSerializer_->multipartFormRequestWithMethod("POST", URLString, parameters, bodyBlock);
  return dataTask(std::move(request), nullptr, std::move(uploadProgress), nullptr, std::move(success),
                  std::move(failure));
}

pal::Ref<MZRURLSessionTask> MZRHttpClientSession::dataTask(std::optional<MZRURLRequest> request,
                                                           const pal::Ref<pal::Error>& serializationError,
                                                           ProgressBlock uploadProgress,
                                                           ProgressBlock downloadProgress,
                                                           SuccessBlock success,
                                                           FailureBlock failure) {
  // The blocks below capture this copy and not the session, so the session may be destroyed while
  // a transfer runs.
  auto queue = completionQueue_;
  if (!request) {
    // Parameters without a form in this encoding: the failure is reported like a transport one.
    auto task = std::make_shared<MZRURLSessionTask>(nextTaskIdentifier(), MZRURLRequest{}, nullptr);
    task->markCompleted();
    // The failure is posted and not called directly, so the caller is not re-entered from within
    // its own GET or POST.
    queue->async([task, serializationError, failure] {
      if (failure) {
        failure(task, serializationError);
      }
    });
    return task;
  }
  auto handle = std::make_shared<TransferHandle>();
  auto task = handle->makeTask(*request);
  MZRHttpTransfer transfer;
  // The request is moved only now because makeTask above still needed it.
  transfer.request = std::move(*request);
  transfer.uploadProgress = std::move(uploadProgress);
  transfer.downloadProgress = std::move(downloadProgress);
  // The completion owns the task until it has been delivered, as a running task keeps itself alive.
  transfer.completion = [task, queue, success = std::move(success),
                         failure = std::move(failure)](MZRHttpTransferResult result) mutable {
    // Marked before the post, so the caller's blocks see a completed task.
    task->markCompleted();
    queue->async(
        [task, result = std::move(result), success = std::move(success), failure = std::move(failure)] {
          // The error alone decides the branch, so at most one of the two blocks runs, and a block
          // that was not given is skipped.
          if (result.error) {
            if (failure) {
              failure(task, result.error);
            }
          } else if (success) {
            success(task, pal::Value(std::move(result.body)));
          }
        });
  };
  // Starting comes last: the completion may run from here on, so the transfer must be fully set
  // up.
  handle->start(std::move(transfer));
  return task;
}

pal::Ref<MZRURLSessionTask> MZRHttpClientSession::downloadTaskWithRequest(
    const MZRURLRequest& request,
    ProgressBlock downloadProgress,
    DestinationBlock destination,
    DownloadCompletion completionHandler) {
  auto handle = std::make_shared<TransferHandle>();
  auto task = handle->makeTask(request);
  std::error_code ec;
  std::filesystem::path temporary =
      std::filesystem::temp_directory_path(ec) / ("download-" + pal::UUID().string());
  // The destination block runs here, on the caller's thread and before the transfer starts, so no
  // data exists yet. The loop is given only the path it answers; without a block that is the
  // temporary one.
  std::filesystem::path target = destination ? destination(temporary) : temporary;
  auto queue = completionQueue_;
  MZRHttpTransfer transfer;
  transfer.request = request;
  transfer.downloadProgress = std::move(downloadProgress);
  transfer.downloadFile = target;
  transfer.completion =
      [task, queue, completionHandler = std::move(completionHandler)](MZRHttpTransferResult result) mutable {
        // The capture keeps the task alive until the transfer ends. The completion handler takes
        // no task, so the posted block does not carry it further.
        task->markCompleted();
        queue->async([result = std::move(result), completionHandler = std::move(completionHandler)] {
          if (completionHandler) {
            // File and error are handed over together, so the handler has to look at both.
            completionHandler(result.downloadedFile, result.error);
          }
        });
      };
  handle->start(std::move(transfer));
  return task;
}
