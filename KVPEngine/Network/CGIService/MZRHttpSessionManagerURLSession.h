#pragma once
// MZRHttpSessionManagerURLSession: the session manager over the HTTP client: three client sessions by
// content type (form, JSON, property list) sharing one concurrent completion queue, plus a plain session
// for downloads. Per request it sets the time-out, serialization hook, header fields and cookie setting
// on the chosen session's serializer, starts the request, and puts the serializer back, so it relies on
// requests being built one at a time on the network request queue.

#include <array>
#include <mutex>

#include "KVPEngine/Network/CGIService/MZRHttpSessionManager.h"
#include "pal/dispatch/DispatchQueue.h"

inline constexpr char kMZRHttpCompletionQueueLabel[] =
    "zov.erazodadizavize.razizeduri.zidirov.ovozuzu.zidevorazo";

class MZRHttpSessionManagerURLSession : public MZRHttpSessionManager {
 public:
  // The time-out a serializer holds between requests.
  static constexpr double kSessionTimeoutInterval = 15.0;

  MZRHttpSessionManagerURLSession();

  // The client session for the content type; any other type gives the form session.
  pal::Ref<MZRHttpClientSession> sessionManager(std::int64_t contentType) const;
  const pal::Ref<MZRHttpClientSession>& downloadSession() const { return downloadSession_; }
  // The completion queue of the sessions, made once per process.
  static pal::Ref<pal::DispatchQueue> completionQueue();

  pal::Ref<MZRURLSessionTask> requestMethod(std::int64_t method,
                                            const std::string& URLString,
                                            const Head& head,
                                            const pal::Value& parameters,
                                            std::int64_t contentType,
                                            SerializationBlock serializationBlock,
                                            ProgressBlock progress,
                                            SuccessBlock success,
                                            FailureBlock failure) override;
  pal::Ref<MZRURLSessionTask> uploadRequestWith(const std::string& URLString,
                                                const Head& head,
                                                const pal::Value& parameters,
                                                FormDataBlock formData,
                                                ProgressBlock progress,
                                                SuccessBlock success,
                                                FailureBlock failure) override;
  pal::Ref<MZRURLSessionTask> downloadRequestWith(const std::string& URLString,
                                                  const Head& head,
                                                  const pal::Value& parameters,
                                                  ProgressBlock progress,
                                                  DestinationBlock destination,
                                                  DownloadCompletion completionHandler) override;

  std::string className() const override { return "MZRHttpSessionManagerURLSession"; }

 private:
  mutable std::mutex sessionsMutex_;
  std::array<pal::Ref<MZRHttpClientSession>, 3> sessions_;  // read through sessionManager()
  pal::Ref<MZRHttpClientSession> downloadSession_;
};
