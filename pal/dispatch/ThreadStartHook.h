#pragma once
// pal::ThreadStartHook: one function that every thread the dispatch layer starts runs first, on itself,
// before any work (the crash reporter gives each thread an alternate signal stack this way). Threads
// started before the hook is set do not run it.

namespace pal {

class ThreadStartHook {
 public:
  using Function = void (*)();

  // Sets the hook (null clears it); thread-safe.
  static void set(Function function);
  // Runs the hook, if one is set, on the calling thread.
  static void run();
};

}  // namespace pal
