#include "KVPEngine/Thread/MZRSpinLock.h"

#include <thread>

bool MZRSpinLockTryLock(MZRSpinLockWord* lock) {
  std::int32_t expected = 0;
  return lock->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

void MZRSpinLockLock(MZRSpinLockWord* lock) {
  unsigned spins = 0;
  while (!MZRSpinLockTryLock(lock)) {
    // Wait on plain loads so the cache line is not bounced by failed exchanges; after a while give the
    // holder a chance to run when the machine has fewer cores than spinning threads.
    while (lock->load(std::memory_order_relaxed) != 0) {
      if (++spins % 64 == 0) {
        std::this_thread::yield();
      }
    }
  }
}

void MZRSpinLockUnlock(MZRSpinLockWord* lock) {
  lock->store(0, std::memory_order_release);
}
