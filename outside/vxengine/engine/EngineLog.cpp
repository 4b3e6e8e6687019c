/*
 * Keeps one process-wide log sink and forwards converted lines to it. The mutex guards only the
 * slot; calls into the sink are made outside it, so a sink that logs or replaces itself does not
 * block on its own lock.
 */
#include "outside/vxengine/engine/EngineLog.h"

#include <mutex>

#include "outside/vxengine/ComPtr.h"
#include "pal/foundation/NoDestructor.h"
#include "pal/foundation/StringUtils.h"

namespace vxengine {
namespace {

// Never destroyed: the engine's threads may still log while the process exits.
std::mutex& sinkMutex() {
  static pal::NoDestructor<std::mutex> mutex;
  return mutex.get();
}

MZC::ComPtr<MZPlayer::ILogSink>& sinkSlot() {
  static pal::NoDestructor<MZC::ComPtr<MZPlayer::ILogSink>> sink;
  return sink.get();
}

}  // namespace

void EngineLog::setSink(MZPlayer::ILogSink* sink) {
  if (sink)
    sink->AddRef();
  auto fresh = MZC::ComPtr<MZPlayer::ILogSink>::adopt(sink);
  // Declared outside the locked block, so the old sink's reference is dropped after the mutex is
  // free.
  MZC::ComPtr<MZPlayer::ILogSink> old;
  {
    std::lock_guard lock(sinkMutex());
    old = std::move(sinkSlot());
    sinkSlot() = std::move(fresh);
  }
}

void EngineLog::write(std::int32_t level,
                      const char* file,
                      int line,
                      const char* function,
                      const std::string& message) {
  // The local reference keeps the sink alive during the call, even if setSink swaps it meanwhile;
  // the old sink may thus still receive this line.
  MZC::ComPtr<MZPlayer::ILogSink> sink;
  {
    std::lock_guard lock(sinkMutex());
    sink = sinkSlot();
  }
  if (!sink || !sink->IsDoLog(level))
    return;
  const std::u32string wideFile = pal::utf32FromUtf8(file ? file : "");
  const std::u32string wideFunction = pal::utf32FromUtf8(function ? function : "");
  const std::u32string wideMessage = pal::utf32FromUtf8(message);
  sink->DoLog(level, wideFile.c_str(), line, function ? wideFunction.c_str() : nullptr, wideMessage.c_str());
}

}  // namespace vxengine
