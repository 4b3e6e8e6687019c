#include "KVPView/Category/ViewThreadSafe.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "pal/dispatch/MainThread.h"
#include "pal/ui/ProgressIndicator.h"

namespace ThreadSafe {

namespace {

std::function<void(const std::string&)>& logSink() {
  static std::function<void(const std::string&)> sink = [](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
  };
  return sink;
}

std::string callStackSymbols() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  std::string text = "(\n";
  for (int i = 0; i < count; ++i) {
    text += "    " + std::to_string(i) + "  " + (symbols ? symbols.get()[i] : "?") + "\n";
  }
  return text + ")";
}

void redoOnMain(const pal::Weak<pal::View>& weak, pal::View::RedrawRequest request) {
  pal::MainThread::post(weak, [request](pal::View& view) {
    if (request.inRect) {
      view.setNeedsDisplayInRect(request.rect);
    } else {
      view.setNeedsDisplay(request.flag);
    }
  });
}

}  // namespace

void load() {
  static std::once_flag once;
  std::call_once(once, [] { pal::View::setRedrawRequestHook(&checkRedrawRequest); });
}

bool isExempt(const pal::View& view) {
  return dynamic_cast<const pal::ProgressIndicator*>(&view) != nullptr;
}

bool checkRedrawRequest(pal::View& view, const pal::View::RedrawRequest& request) {
  const bool exempt = isExempt(view);
  if (pal::MainThread::isCurrent()) {
    return true;
  }
  if (!exempt) {
    logSink()("Invalid call thread. <Callstacks: " + callStackSymbols() + ">");
  }
  // The view is main-thread only: the request is carried out there, not here. A view that is not held by
  // a Ref cannot be reached later and the request is dropped (after the log above).
  redoOnMain(std::static_pointer_cast<pal::View>(view.weak_from_this().lock()), request);
  return false;
}

void setLogSink(std::function<void(const std::string&)> sink) {
  logSink() = std::move(sink);
}

}  // namespace ThreadSafe
