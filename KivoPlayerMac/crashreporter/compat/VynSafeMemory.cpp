#include "KivoPlayerMac/crashreporter/compat/VynSafeMemory.h"

#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

bool VynSafeMemory::read(std::uint64_t address, void* destination, std::size_t length) {
  if (length == 0) {
    return true;
  }
  iovec local{destination, length};
  iovec remote{reinterpret_cast<void*>(address), length};
  // The bare system call: the kernel checks the source range and answers EFAULT for unmapped memory. The
  // process id is asked each time: a cached one would read the parent's memory in a forked child.
  long pid = syscall(SYS_getpid);
  long done = syscall(SYS_process_vm_readv, pid, &local, 1ul, &remote, 1ul, 0ul);
  return done == static_cast<long>(length);
}
