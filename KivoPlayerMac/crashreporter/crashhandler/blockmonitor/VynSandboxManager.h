#pragma once
// VynSandboxManager: the folder of stall records ("com.wexmoor.vyn/BlockDumpData" under the user's
// application-support folder) and the writing of one record per stall.

#include <filesystem>
#include <string>

#include "pal/foundation/Value.h"

class VynSandboxManager {
 public:
  static VynSandboxManager& sharedManager();
  // A manager whose application-support folder is `applicationSupport` (tests).
  explicit VynSandboxManager(std::filesystem::path applicationSupport);

  std::filesystem::path directoryBlockData() const { return blockData_; }
  // Writes the record atomically on a global queue to "BlockDump_<local time>"; empty data writes nothing.
  void saveBlockDumpData(const pal::Bytes& data);
  // "yyyy-MM-dd-HH-mm-ss.SSS" of the local time.
  static std::string dumpTimeText();

 private:
  std::filesystem::path blockData_;
};
