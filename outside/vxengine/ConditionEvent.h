#pragma once
// CConditionEvent: a manual-reset event that engine callbacks set and hosts wait on, alone or with others
// (WaitForSingleEvent, WaitForMultipleEvent in VXCommon.h).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace MZC {

class CConditionEvent {
 public:
  using Listener = std::shared_ptr<std::function<void()>>;
  static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

  CConditionEvent() = default;
  virtual ~CConditionEvent() = default;
  CConditionEvent(const CConditionEvent&) = delete;
  CConditionEvent& operator=(const CConditionEvent&) = delete;

  // Sets the flag, wakes every waiter, then calls the listeners (outside the wait lock).
  virtual void SetEvent();
  virtual void ResetEvent();
  // Waits until set; answers 0.
  virtual std::uint32_t Wait();
  // 0 once set, 0xFFFFFFFF when milliseconds passed first; kInfinite waits without limit.
  virtual std::uint32_t WaitFor(std::uint32_t milliseconds);
  // As above with the given predicate in place of the flag; an empty predicate throws
  // std::bad_function_call.
  virtual std::uint32_t WaitFor(const std::function<bool()>& predicate, std::uint32_t milliseconds);
  virtual bool Pred();

  void AddListener(const Listener& listener);
  void RemoveListener(const Listener& listener);

 private:
  std::condition_variable condition_;
  std::mutex waitLock_;
  std::mutex stateLock_;
  bool signalled_ = false;
  std::mutex listenerLock_;
  std::set<Listener> listeners_;
};

}  // namespace MZC
