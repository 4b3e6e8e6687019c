/*
 * Builds the response by moving the reply, handler and error into const members; as they never
 * change afterwards, the request can hand the response to the main queue and read it there without
 * a lock.
 */
#include "KVPEngine/Network/CGIService/MZRServiceHttpResponse.h"

pal::Ref<MZRServiceHttpResponse> MZRServiceHttpResponse::initWithResponseObject(
    pal::Value responseObject,
    CompletionHandle completionHandle,
    pal::Ref<pal::Error> error) {
  return std::make_shared<MZRServiceHttpResponse>(std::move(responseObject), std::move(completionHandle),
                                                  std::move(error));
}

MZRServiceHttpResponse::MZRServiceHttpResponse(pal::Value responseObject,
                                               CompletionHandle completionHandle,
                                               pal::Ref<pal::Error> error)
    : responseObject_(std::move(responseObject)),
      completionHandle_(std::move(completionHandle)),
      error_(std::move(error)) {}
