#include "outside/vxengine/engine/AudioLibraryLogs.h"

#include <alsa/asoundlib.h>
#include <pipewire/log.h>
#include <spa/support/log.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "outside/vxengine/engine/EngineLog.h"

namespace vxengine {
namespace {

std::string formatted(const char* format, va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  std::string line = text;
  while (!line.empty() && line.back() == '\n')
    line.pop_back();
  return line;
}

// An output that failed while libmpv looked for one is no fault of the program: the outcome (the output
// chosen, or none) is what the engine reports. Kept as information.
void write(const char* library, const char* topic, const char* format, va_list args) {
  std::string line = std::string(library) + (topic ? std::string(" ") + topic : std::string()) + ": ";
  VX_LOG(MZPlayer::LOG_LEVEL_INFO, line + formatted(format, args));
}

// ---- ALSA ----

void alsaMessage(const char* file, int line, const char* function, int, const char* format, ...) {
  (void)file;
  (void)line;
  (void)function;
  va_list args;
  va_start(args, format);
  write("ALSA", nullptr, format, args);
  va_end(args);
}

// ---- PipeWire ----

void pipewireLogv(void*, spa_log_level, const char*, int, const char*, const char* format, va_list args) {
  write("PipeWire", nullptr, format, args);
}

void pipewireLog(void* object,
                 spa_log_level level,
                 const char* file,
                 int line,
                 const char* function,
                 const char* format,
                 ...) {
  va_list args;
  va_start(args, format);
  pipewireLogv(object, level, file, line, function, format, args);
  va_end(args);
}

void pipewireLogtv(void*,
                   spa_log_level,
                   const spa_log_topic* topic,
                   const char*,
                   int,
                   const char*,
                   const char* format,
                   va_list args) {
  write("PipeWire", topic ? topic->topic : nullptr, format, args);
}

void pipewireLogt(void* object,
                  spa_log_level level,
                  const spa_log_topic* topic,
                  const char* file,
                  int line,
                  const char* function,
                  const char* format,
                  ...) {
  va_list args;
  va_start(args, format);
  pipewireLogtv(object, level, topic, file, line, function, format, args);
  va_end(args);
}

void pipewireTopicInit(void*, spa_log_topic*) {}

spa_log_methods pipewireMethods() {
  spa_log_methods methods{};
  methods.version = SPA_VERSION_LOG_METHODS;
  methods.log = &pipewireLog;
  methods.logv = &pipewireLogv;
  methods.logt = &pipewireLogt;
  methods.logtv = &pipewireLogtv;
  methods.topic_init = &pipewireTopicInit;
  return methods;
}

// The client library keeps the logger it is given for the process's life; its own default (standard
// error) stays unused, as the library leaves a logger set before its initialisation in place.
spa_log& pipewireLogger() {
  static const spa_log_methods methods = pipewireMethods();
  static spa_log logger = [] {
    spa_log log{};
    log.iface.type = SPA_TYPE_INTERFACE_Log;
    log.iface.version = SPA_VERSION_LOG;
    log.iface.cb.funcs = &methods;
    log.iface.cb.data = nullptr;
    log.level = SPA_LOG_LEVEL_WARN;
    return log;
  }();
  return logger;
}

}  // namespace

void AudioLibraryLogs::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    snd_lib_error_set_handler(&alsaMessage);
    pw_log_set(&pipewireLogger());
  });
}

}  // namespace vxengine
