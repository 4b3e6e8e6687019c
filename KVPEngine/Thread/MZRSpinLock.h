#pragma once
// A tiny spin lock over a 32-bit lock word owned by the caller (0 = free; a word must start at 0). For
// critical sections of a few instructions; not recursive.

#include <atomic>
#include <cstdint>

using MZRSpinLockWord = std::atomic<std::int32_t>;

// True when the lock was free and the caller now holds it; never waits.
bool MZRSpinLockTryLock(MZRSpinLockWord* lock);
// Returns once the caller holds the lock, spinning while another thread holds it.
void MZRSpinLockLock(MZRSpinLockWord* lock);
// Releases the lock the caller holds.
void MZRSpinLockUnlock(MZRSpinLockWord* lock);
