#pragma once
// Runs a function in a forked child process with no core dump and reports how the child ended.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace crashtest {

struct ChildEnd {
  bool signaled = false;
  int signal = 0;
  int exitStatus = -1;
};

inline ChildEnd runInChild(const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The child never returns into the test framework, whatever happens.
    try {
      body();
    } catch (...) {
      _exit(92);
    }
    _exit(0);
  }
  ChildEnd end;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    return end;
  }
  if (WIFSIGNALED(status)) {
    end.signaled = true;
    end.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    end.exitStatus = WEXITSTATUS(status);
  }
  return end;
}

// Ends the child with a status naming the line of the first failed check.
#define CHILD_CHECK(condition)     \
  do {                             \
    if (!(condition)) {            \
      _exit(1 + (__LINE__ % 250)); \
    }                              \
  } while (0)

}  // namespace crashtest
