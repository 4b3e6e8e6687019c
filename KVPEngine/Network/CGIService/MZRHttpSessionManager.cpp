/*
 * Supplies the shared manager and the default answers of the interface. The three request methods
 * return no task and call none of the blocks they are given, so a subclass has to override each
 * one it supports. Callers reach the real implementation through defaultManager(), which is the
 * one place here that knows the concrete class.
 */
#include "KVPEngine/Network/CGIService/MZRHttpSessionManager.h"

#include "KVPEngine/Network/CGIService/MZRHttpSessionManagerURLSession.h"

pal::Ref<MZRHttpSessionManager> MZRHttpSessionManager::defaultManager() {
  // The language guarantees that a local static is initialised once, even when several threads
  // arrive together. The static reference keeps the manager alive until the process ends its
  // statics.
  static const pal::Ref<MZRHttpSessionManager> manager = std::make_shared<MZRHttpSessionManagerURLSession>();
  return manager;
}

// A null task is the sole sign that nothing was started. Callers that wait for success or failure
// must check for it, because neither block will run.
pal::Ref<MZRURLSessionTask> MZRHttpSessionManager::requestMethod(std::int64_t,
                                                                 const std::string&,
                                                                 const Head&,
                                                                 const pal::Value&,
                                                                 std::int64_t,
                                                                 SerializationBlock,
                                                                 ProgressBlock,
                                                                 SuccessBlock,
                                                                 FailureBlock) {
  return nullptr;
}

pal::Ref<MZRURLSessionTask> MZRHttpSessionManager::uploadRequestWith(const std::string&,
                                                                     const Head&,
                                                                     const pal::Value&,
                                                                     FormDataBlock,
                                                                     ProgressBlock,
                                                                     SuccessBlock,
                                                                     FailureBlock) {
  return nullptr;
}

pal::Ref<MZRURLSessionTask> MZRHttpSessionManager::downloadRequestWith(const std::string&,
                                                                       const Head&,
                                                                       const pal::Value&,
                                                                       ProgressBlock,
                                                                       DestinationBlock,
                                                                       DownloadCompletion) {
  return nullptr;
}
