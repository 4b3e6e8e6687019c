#pragma once
// NSView(ThreadSafe): a process-wide check on redraw requests. A request made off the main thread is
// logged with the call stack ("Invalid call thread. <Callstacks: ...>") and carried out on the main queue
// instead, since views are touched only there. Progress indicators are exempt from the log.

#include <functional>
#include <string>

#include "pal/ui/View.h"

namespace ThreadSafe {

// Installs the check through pal::View's redraw-request hook, once per process (later calls do
// nothing). A program calls it at its start, before any view exists: a static registrar in this file
// would be dropped by the static link, since nothing else refers to it.
void load();

// The check itself: true when the request may go on here (the main thread).
bool checkRedrawRequest(pal::View& view, const pal::View::RedrawRequest& request);

// Whether the view's class is exempt from the log (a progress indicator or a subclass of one).
bool isExempt(const pal::View& view);

// Where the log lines go (stderr by default); tests collect them. Set it before requests are made.
void setLogSink(std::function<void(const std::string& line)> sink);

}  // namespace ThreadSafe
