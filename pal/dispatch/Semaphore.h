#pragma once
// pal::Semaphore: a counting semaphore whose timed waits run on the current clock, so a test moves a
// manual clock past the deadline instead of sleeping.

#include <memory>

#include "pal/dispatch/DispatchTime.h"
#include "pal/foundation/Object.h"

namespace pal {

class Semaphore : public Object {
 public:
  explicit Semaphore(long initialValue = 0);
  ~Semaphore() override;

  // Raises the count, letting one waiter go on.
  void signal();
  // Waits until the count can be lowered; answers false when the deadline came first.
  bool wait(DispatchTime deadline = DispatchTime::forever());
  bool wait(Clock::Duration timeout) { return wait(DispatchTime::after(timeout)); }
  // Lowers the count when that is possible without waiting.
  bool tryWait();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace pal
