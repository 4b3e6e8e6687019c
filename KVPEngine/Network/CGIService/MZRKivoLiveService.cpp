/*
 * Sends service requests through MZRHttpSessionManager from the net request queue and reports the
 * outcome through a completion. Both sendHttpRequest forms first wrap the caller's completion so
 * that an error reaches it as the service's own; the plain form then goes through request(), while
 * the form-data form queues its upload itself. Calling request() directly skips the wrapping and
 * gives the error as it came.
 */
#include "KVPEngine/Network/CGIService/MZRKivoLiveService.h"

#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/CGIService/MZRHttpTransferLoop.h"
#include "KVPEngine/Network/CGIService/MZRServiceHttpRequest.h"
#include "KVPEngine/Thread/MZRMultiThreadManager.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Transport failures become the service's own error; other outcomes pass unchanged.
MZRKivoLiveService::Completion mappingTransportErrors(const pal::Ref<MZRServiceHttpRequest>& request,
                                                      MZRKivoLiveService::Completion completion) {
  // The closure returned is never empty, even when completion is, so code that calls it needs no
  // test. It holds the request because responseError is called on it when an error arrives.
  return [request, completion = std::move(completion)](const pal::Value& responseObject,
                                                       const pal::Ref<pal::Error>& error) {
    if (!completion) {
      return;
    }
    if (!error) {
      completion(responseObject, nullptr);
      return;
    }
    // The response object gives way to a null value, and the original error travels in the
    // dictionary. An unsupported method, for example, arrives with code -1002, which goes to
    // responseError beside kTransportFailed.
    completion(pal::Value(), request->responseError(MZRCgiServiceError::kTransportFailed, error->code(),
                                                    pal::Dictionary{{"error", pal::Value(error)}}));
  };
}

}  // namespace

pal::Ref<MZRKivoLiveService> MZRKivoLiveService::defaultService() {
  static const pal::Ref<MZRKivoLiveService> service = std::make_shared<MZRKivoLiveService>();
  return service;
}

void MZRKivoLiveService::request(const pal::Ref<MZRServiceHttpRequest>& request,
                                 MZRHttpSessionManager::SerializationBlock serializationBlock,
                                 MZRHttpSessionManager::ProgressBlock progress,
                                 Completion completion) {
  // Only the reference to the request is captured: its method, address and parameters are read
  // when the block runs, so a change made after this call can still reach the transfer. The block
  // moves its captures out, so it can do its work only once.
  MZRNetRequestQueue()->async([request, serializationBlock = std::move(serializationBlock),
                               progress = std::move(progress), completion = std::move(completion)]() mutable {
    const std::int64_t method = request->method();
    if (method != MZRHttpSessionManager::kMethodGET && method != MZRHttpSessionManager::kMethodPOST) {
      // Nothing can be sent; say so instead of leaving the caller waiting.
      if (completion) {
        completion(pal::Value(),
                   pal::Error::make(
                       MZRURLErrorDomain, MZRURLErrorUnsupportedURL,
                       {{pal::kErrorLocalizedDescriptionKey,
                         pal::format("unsupported request method %lld", static_cast<long long>(method))},
                        {MZRURLErrorFailingURLStringKey, request->urlString()}}));
      }
      return;
    }
    auto manager = MZRHttpSessionManager::defaultManager();
    // These are settings of the manager, not arguments of requestMethod, so they are written
    // before the request is handed over.
    manager->setBHTTPShouldHandleCookies(request->shouldHandleCookies());
    manager->setTimeOut(request->timeOut());
    // Both handlers below need the completion, and moving it into one would leave the other empty.
    // It may itself be empty when request() is called directly, hence their tests.
    auto shared = std::make_shared<Completion>(std::move(completion));
    manager->requestMethod(
        method, request->urlString(), request->head(), request->parameter(), request->parameterType(),
        std::move(serializationBlock), std::move(progress),
        [shared](const pal::Ref<MZRURLSessionTask>&, const pal::Value& responseObject) {
          if (*shared) {
            (*shared)(responseObject, nullptr);
          }
        },
        [shared](const pal::Ref<MZRURLSessionTask>&, const pal::Ref<pal::Error>& error) {
          if (*shared) {
            (*shared)(pal::Value(), error);
          }
        });
  });
}

void MZRKivoLiveService::sendHttpRequest(const pal::Ref<MZRServiceHttpRequest>& request,
                                         MZRHttpSessionManager::ProgressBlock progress,
                                         Completion completion) {
  Completion mapped = mappingTransportErrors(request, std::move(completion));
  // background() decides only where request() is called from; the sending is queued on the net
  // request queue either way.
  if (request->background()) {
    // Keeps the service alive until the block has called it. This needs a service owned by a
    // shared pointer, as defaultService() makes it.
    auto self = std::static_pointer_cast<MZRKivoLiveService>(shared_from_this());
    MZRBackgroundQueue()->async(
        [self, request, progress = std::move(progress), mapped = std::move(mapped)]() mutable {
          self->request(request, nullptr, std::move(progress), std::move(mapped));
        });
  } else {
    this->request(request, nullptr, std::move(progress), std::move(mapped));
  }
}

void MZRKivoLiveService::sendHttpRequest(const pal::Ref<MZRServiceHttpRequest>& request,
                                         MZRHttpSessionManager::FormDataBlock formData,
                                         MZRHttpSessionManager::ProgressBlock progress,
                                         Completion completion) {
  // Wrapped before sharing, so the handlers can call it without testing for an empty completion.
  auto shared = std::make_shared<Completion>(mappingTransportErrors(request, std::move(completion)));
  MZRNetRequestQueue()->async([request, formData = std::move(formData), progress = std::move(progress),
                               shared]() mutable {
    MZRHttpSessionManager::defaultManager()->uploadRequestWith(
        request->urlString(), request->head(), request->parameter(), std::move(formData), std::move(progress),
        [shared](const pal::Ref<MZRURLSessionTask>&, const pal::Value& responseObject) {
          (*shared)(responseObject, nullptr);
        },
        [shared](const pal::Ref<MZRURLSessionTask>&, const pal::Ref<pal::Error>& error) {
          (*shared)(pal::Value(), error);
        });
  });
}
