#pragma once
// pal::ThreadStartHook: one function that threads run first, on themselves, before any work (the crash
// reporter gives each thread an alternate signal stack this way). Every thread the dispatch layer starts
// runs it; in an executable that links pal_thread_start_interposer (ThreadStartInterposer.cpp), so does
// every other thread the process starts, whoever starts it. Threads started before the hook is set do not
// run it.

namespace pal {

class ThreadStartHook {
 public:
  using Function = void (*)();

  // Sets the hook (null clears it); thread-safe.
  static void set(Function function);
  // Runs the hook, if one is set, on the calling thread; a thread runs it at most once, however many
  // start paths it passes through.
  static void run();
};

}  // namespace pal
