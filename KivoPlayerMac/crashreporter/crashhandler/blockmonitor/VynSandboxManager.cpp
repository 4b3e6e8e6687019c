#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynSandboxManager.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace {

void createFolder(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return;
  }
  std::filesystem::create_directories(path, error);
  if (error) {
    VynLog::error(pal::format("Error while creating folder at: %s, with error: %s", path.c_str(),
                              error.message().c_str()));
    return;
  }
  ::chmod(path.c_str(), 0755);
}

}  // namespace

VynSandboxManager& VynSandboxManager::sharedManager() {
  static auto* manager = new VynSandboxManager(pal::StandardFolders::applicationSupportDirectory());
  return *manager;
}

VynSandboxManager::VynSandboxManager(std::filesystem::path applicationSupport)
    : blockData_(applicationSupport / "com.wexmoor.vyn" / "BlockDumpData") {
  createFolder(applicationSupport);
  createFolder(applicationSupport / "com.wexmoor.vyn");
  createFolder(blockData_);
}

std::string VynSandboxManager::dumpTimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const long millis = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
  return pal::format("%s.%03ld", text, millis);
}

void VynSandboxManager::saveBlockDumpData(const pal::Bytes& data) {
  if (data.empty()) {
    return;
  }
  const std::filesystem::path path =
      pal::format("%s/%s_%s", blockData_.c_str(), "BlockDump", dumpTimeText().c_str());
  VynLog::info("SandboxManager: save the dump data to the file: " + path.string());
  pal::DispatchQueue::global()->async([path, data] {
    pal::FileUtils::writeFileAtomically(path, data);  // a failed dump write is silent
  });
}
