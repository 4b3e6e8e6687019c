// The executable's own pthread_create, in front of the C library's: every thread the process starts runs
// pal::ThreadStartHook before its start routine, whoever starts it (this program, the C++ library, the
// engine's libraries, the toolkit). The dynamic linker binds the libraries' calls to the executable's
// definition first, so this works without preloading; the C library's function is the next definition
// (under a sanitizer, whose runtime is loaded before the C library, its interceptor, which chains on).
// Linked only into executables (pal_thread_start_interposer), never into a library.

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>

#include "pal/dispatch/ThreadStartHook.h"

namespace {

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateFunction nextCreate() {
  static const CreateFunction next = reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

struct Start {
  void* (*routine)(void*);
  void* argument;
};

void* startThread(void* raw) {
  Start start = *static_cast<Start*>(raw);
  std::free(raw);
  pal::ThreadStartHook::run();
  return start.routine(start.argument);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread,
                              const pthread_attr_t* attributes,
                              void* (*routine)(void*),
                              void* argument) {
  CreateFunction next = nextCreate();
  if (next == nullptr) {
    return EAGAIN;
  }
  auto* start = static_cast<Start*>(std::malloc(sizeof(Start)));
  if (start == nullptr) {
    return EAGAIN;
  }
  *start = Start{routine, argument};
  int result = next(thread, attributes, startThread, start);
  if (result != 0) {
    std::free(start);
  }
  return result;
}
