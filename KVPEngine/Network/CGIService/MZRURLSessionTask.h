#pragma once
// MZRURLSessionTask: a started HTTP transfer as its caller sees it: its request, an identifier, its state,
// and a way to cancel it (the transfer then fails with the cancelled error).

#include <atomic>
#include <cstdint>
#include <functional>

#include "KVPEngine/Network/CGIService/MZRURLRequest.h"
#include "pal/foundation/Object.h"

class MZRURLSessionTask : public pal::Object {
 public:
  enum class State { Running, Canceling, Completed };

  MZRURLSessionTask(std::uint64_t taskIdentifier, MZRURLRequest request, std::function<void()> cancelHandler);

  std::uint64_t taskIdentifier() const { return taskIdentifier_; }
  const MZRURLRequest& originalRequest() const { return request_; }
  State state() const { return state_.load(); }
  void cancel();
  // Called by the transfer loop when the transfer has ended.
  void markCompleted() { state_.store(State::Completed); }

  std::string className() const override { return "MZRURLSessionTask"; }

 private:
  const std::uint64_t taskIdentifier_;
  const MZRURLRequest request_;
  std::function<void()> cancelHandler_;
  std::atomic<State> state_{State::Running};
};
