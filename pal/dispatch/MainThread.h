#pragma once
// pal::MainThread: the one way work reaches the main thread. run() does the work at once when the caller
// is already on the main thread (so it is done, in order, before the caller goes on) and queues it on the
// main queue otherwise; post() always queues it, for work that must wait until the caller has returned.
// The forms taking an object keep only a weak reference across the hop and skip the work when the object
// has gone by then.

#include <functional>
#include <type_traits>

#include "pal/foundation/Object.h"

namespace pal {

class MainThread {
 public:
  using Block = std::function<void()>;

  static bool isCurrent();

  static void run(Block work);
  static void post(Block work);

  template <class T>
  static void run(const Weak<T>& object, std::type_identity_t<std::function<void(T&)>> work) {
    if (!isCurrent()) {
      post(object, std::move(work));
    } else if (const auto strong = object.lock()) {
      work(*strong);
    }
  }
  template <class T>
  static void run(const Ref<T>& object, std::type_identity_t<std::function<void(T&)>> work) {
    run(Weak<T>(object), std::move(work));
  }
  template <class T>
  static void post(const Weak<T>& object, std::type_identity_t<std::function<void(T&)>> work) {
    post([object, work = std::move(work)] {
      if (const auto strong = object.lock()) {
        work(*strong);
      }
    });
  }
  template <class T>
  static void post(const Ref<T>& object, std::type_identity_t<std::function<void(T&)>> work) {
    post(Weak<T>(object), std::move(work));
  }

  // For main-thread-only objects: in debug builds a call from another thread ends the process with a
  // message naming `what` (the fault is the caller's, and carrying on would race the main thread's
  // drawing and event handling). Release builds check nothing.
  static void check(const char* what) {
#ifndef NDEBUG
    if (!isCurrent()) {
      offMainThread(what);
    }
#else
    (void)what;
#endif
  }

 private:
  [[noreturn]] static void offMainThread(const char* what);
};

}  // namespace pal
