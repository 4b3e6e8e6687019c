/*
 * Holds a transfer's request and state, and turns any number of cancel calls into at most one run
 * of the cancel handler.
 */
#include "KVPEngine/Network/CGIService/MZRURLSessionTask.h"

MZRURLSessionTask::MZRURLSessionTask(std::uint64_t taskIdentifier,
                                     MZRURLRequest request,
                                     std::function<void()> cancelHandler)
    : taskIdentifier_(taskIdentifier),
      request_(std::move(request)),
      cancelHandler_(std::move(cancelHandler)) {}

void MZRURLSessionTask::cancel() {
  State expected = State::Running;
  // The exchange succeeds only from Running, so a repeated cancel or one after completion does
  // nothing.
  if (state_.compare_exchange_strong(expected, State::Canceling) && cancelHandler_) {
    cancelHandler_();
  }
}
