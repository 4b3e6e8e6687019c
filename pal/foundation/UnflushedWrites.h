#pragma once
// pal::UnflushedWrites: while one lives, the atomic writes of its thread (FileUtils::writeFileAtomically)
// leave out the flushes to disk, of the file before the rename and of the folder after it. For a process
// about to end, which needs its files whole for the next process rather than safe from a power cut, and
// which the kernel's copies outlive. Readers still see the old file or the new one, never a part. Other
// threads flush as before.

namespace pal {

class UnflushedWrites {
 public:
  UnflushedWrites();
  ~UnflushedWrites();
  UnflushedWrites(const UnflushedWrites&) = delete;
  UnflushedWrites& operator=(const UnflushedWrites&) = delete;
};

}  // namespace pal
