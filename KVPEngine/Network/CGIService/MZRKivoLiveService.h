#pragma once
// MZRKivoLiveService: moves every request of the services onto the network request queue, one at a time,
// and hands it to the process-wide session manager. Two entry points map transport failures to the
// service's own error (140000).

#include <functional>

#include "KVPEngine/Network/CGIService/MZRHttpSessionManager.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

class MZRServiceHttpRequest;

class MZRKivoLiveService : public pal::Object {
 public:
  using Completion = std::function<void(const pal::Value& responseObject, const pal::Ref<pal::Error>& error)>;

  static pal::Ref<MZRKivoLiveService> defaultService();

  // The path of the request object's ordinary sends. A method other than GET or POST sends nothing and
  // completes at once (on the network request queue) with an unsupported-URL transport error.
  void request(const pal::Ref<MZRServiceHttpRequest>& request,
               MZRHttpSessionManager::SerializationBlock serializationBlock,
               MZRHttpSessionManager::ProgressBlock progress,
               Completion completion);
  // As request(), without a serialization hook, with transport failures mapped to 140000; a background
  // request is passed on from the background queue.
  void sendHttpRequest(const pal::Ref<MZRServiceHttpRequest>& request,
                       MZRHttpSessionManager::ProgressBlock progress,
                       Completion completion);
  // The multipart upload path, with the same mapping.
  void sendHttpRequest(const pal::Ref<MZRServiceHttpRequest>& request,
                       MZRHttpSessionManager::FormDataBlock formData,
                       MZRHttpSessionManager::ProgressBlock progress,
                       Completion completion);

  std::string className() const override { return "MZRKivoLiveService"; }
};
