#pragma once
// pal::gtk::MainLoopSource: drives pal's main run loop (and so the main dispatch queue and the run-loop
// timers) from a GLib main context, so that pal work and GTK events share the one main thread. It watches
// the loop's wake-up descriptor, has the context wait no longer than the loop's earliest timer, and runs
// the ready work and the due timers when either comes.

#include <glib.h>

namespace pal::gtk {

class MainLoopSource {
 public:
  // Attaches to `context` (nullptr: the default context). Must be made on the main thread.
  explicit MainLoopSource(GMainContext* context = nullptr);
  ~MainLoopSource();
  MainLoopSource(const MainLoopSource&) = delete;
  MainLoopSource& operator=(const MainLoopSource&) = delete;

  // How many times the source has run the loop's ready work.
  unsigned long dispatchCount() const;

 private:
  GSource* source_ = nullptr;
  GMainContext* context_ = nullptr;
  bool ownsPoll_ = false;  // this source put the activity-reporting poll in place
};

}  // namespace pal::gtk
