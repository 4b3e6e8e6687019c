#include "pal/gtk/MainLoopSource.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Exception.h"

namespace pal::gtk {

namespace {

struct RunLoopGSource {
  GSource base;
  gpointer tag;
  unsigned long dispatches;
};

// The context waits no longer than until the earliest timer of the loop, so a timer fires in the context's
// own wait, with no thread between its deadline and its block. GLib's wait counts whole milliseconds: it
// is rounded up, so that the context never wakes before the deadline only to wait again.
bool timerDue(gint* timeout) {
  const std::optional<Clock::TimePoint> deadline = RunLoop::main().nextTimerDeadline();
  if (!deadline) {
    *timeout = -1;
    return false;
  }
  const Clock::Duration left = *deadline - Clock::system().now();
  if (left <= Clock::Duration::zero()) {
    *timeout = 0;
    return true;
  }
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  *timeout = static_cast<gint>(std::min<decltype(milliseconds)>(milliseconds, G_MAXINT));
  return false;
}

gboolean prepareRunLoop(GSource*, gint* timeout) {
  return timerDue(timeout);
}

gboolean checkRunLoop(GSource*) {
  gint timeout;
  return timerDue(&timeout);
}

gboolean dispatchRunLoop(GSource* source, GSourceFunc, gpointer) {
  auto* self = reinterpret_cast<RunLoopGSource*>(source);
  ++self->dispatches;
  // runOnce clears the wake-up signal before it runs the batch, so work posted meanwhile wakes us again.
  RunLoop::main().runOnce();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs runLoopSourceFuncs = {prepareRunLoop, checkRunLoop, dispatchRunLoop, nullptr, nullptr, nullptr};

// The context's poll is where the main thread sleeps, in GTK's own loops (nested ones included) as much
// as in pal's: reporting around it lets the main run loop's observers (the stall monitor) see the thread
// busy exactly while it is not waiting there.
GPollFunc previousPoll = nullptr;

gint pollReportingActivity(GPollFD* descriptors, guint count, gint timeout) {
  RunLoop::main().reportActivity(RunLoop::Activity::BeforeWaiting);
  const gint ready = previousPoll(descriptors, count, timeout);
  RunLoop::main().reportActivity(RunLoop::Activity::AfterWaiting);
  return ready;
}

}  // namespace

MainLoopSource::MainLoopSource(GMainContext* context) {
  if (!RunLoop::isMainThread()) {
    throw InternalInconsistencyException("the main run loop is driven from the main thread only");
  }
  source_ = g_source_new(&runLoopSourceFuncs, sizeof(RunLoopGSource));
  auto* self = reinterpret_cast<RunLoopGSource*>(source_);
  self->dispatches = 0;
  self->tag = g_source_add_unix_fd(source_, RunLoop::main().wakeDescriptor(), G_IO_IN);
  g_source_set_name(source_, "pal main run loop");
  g_source_set_priority(source_, G_PRIORITY_DEFAULT);
  g_source_attach(source_, context);
  context_ = context ? g_main_context_ref(context) : g_main_context_ref(g_main_context_default());
  if (g_main_context_get_poll_func(context_) != pollReportingActivity) {
    previousPoll = g_main_context_get_poll_func(context_);
    g_main_context_set_poll_func(context_, pollReportingActivity);
    ownsPoll_ = true;
  }
}

MainLoopSource::~MainLoopSource() {
  if (ownsPoll_) {
    g_main_context_set_poll_func(context_, previousPoll);
  }
  g_main_context_unref(context_);
  g_source_destroy(source_);
  g_source_unref(source_);
}

unsigned long MainLoopSource::dispatchCount() const {
  return reinterpret_cast<const RunLoopGSource*>(source_)->dispatches;
}

}  // namespace pal::gtk
