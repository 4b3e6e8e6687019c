/*
 * Gathers facts about application, process and session as ordinary strings, then flattens them
 * into character arrays of fixed size that can be read without a lock or an allocation. Two copies
 * exist: refresh() fills the one not in use and then switches active_ to it, while current() hands
 * out the one in use. shared() does a first refresh, so system facts are present before a source
 * is set.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashEnvironment.h"

#include <errno.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

// N comes from the destination array, so each field is cut to its own size: 300 bytes into a
// 256-byte field keep 255 plus the terminator.
template <std::size_t N>
void copyText(char (&destination)[N], const std::string& text) {
  std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

// A file that cannot be opened gives an empty string. getline drops the newline.
std::string firstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

std::int64_t localUtcOffset() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace

VynCrashEnvironment& VynCrashEnvironment::shared() {
  static VynCrashEnvironment* environment = [] {
    auto* created = new VynCrashEnvironment();  // lives for the process; the handler reads it at any time
    created->refresh();
    return created;
  }();
  return *environment;
}

// The lock ends before refresh(), which takes the same non-recursive mutex.
void VynCrashEnvironment::setSource(Source source) {
  {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
  }
  refresh();
}

void VynCrashEnvironment::refresh() {
  std::lock_guard lock(mutex_);
  // The source runs with mutex_ held, so it must not call setSource() or refresh() itself.
  VynCrashEnvironmentFacts facts = source_ ? source_() : systemFacts();
  int next = 1 - active_.load();
  Fixed& f = fixed_[next];
  f = Fixed{};
  copyText(f.hardwareModel, facts.hardwareModel);
  copyText(f.processName, facts.processName);
  f.processId = facts.processId;
  copyText(f.path, facts.path);
  copyText(f.bundleId, facts.bundleId);
  copyText(f.appVersion, facts.appVersion);
  copyText(f.parentProcName, facts.parentProcName);
  f.parentProcId = facts.parentProcId;
  copyText(f.osVer, facts.osVer);
  f.startTime = facts.startTime;
  f.backGroundTime = facts.backGroundTime;
  f.resumeTime = facts.resumeTime;
  f.serverTimeDelta = facts.serverTimeDelta;
  f.lastRecordTime = facts.lastRecordTime;
  // The arrays cannot tell an absent value from an empty one, so these flags keep the difference.
  f.hasSdkVersion = facts.sdkVersion.has_value();
  f.hasUserid = facts.userid.has_value();
  f.hasOpenudid = facts.openudid.has_value();
  f.hasPIdentity = facts.pIdentity.has_value();
  copyText(f.sdkVersion, facts.sdkVersion.value_or(""));
  copyText(f.userid, facts.userid.value_or(""));
  copyText(f.openudid, facts.openudid.value_or(""));
  copyText(f.pIdentity, facts.pIdentity.value_or(""));
  copyText(f.appId, facts.appId);
  // Taken here because localtime_r is not async-signal-safe; the log writer just adds the stored
  // offset.
  f.utcOffsetSeconds = localUtcOffset();
  // The release store comes last and pairs with the acquire load in current(), so a reader that
  // sees the new index also sees the filled fields.
  active_.store(next, std::memory_order_release);
}

const VynCrashEnvironment::Fixed& VynCrashEnvironment::current() const {
  return fixed_[active_.load(std::memory_order_acquire)];
}

VynCrashEnvironmentFacts VynCrashEnvironment::systemFacts() {
  VynCrashEnvironmentFacts facts;
  utsname system{};
  if (uname(&system) == 0) {
    facts.hardwareModel = system.machine;
    facts.osVer = std::string(system.sysname) + " " + system.release;
  }
  facts.processName = program_invocation_short_name;
  facts.processId = static_cast<std::uint64_t>(getpid());
  // With an error code, a failed read_symlink gives an empty path instead of throwing.
  std::error_code ec;
  facts.path = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
  facts.parentProcId = static_cast<std::uint64_t>(getppid());
  facts.parentProcName = firstLineOf("/proc/" + std::to_string(getppid()) + "/comm");
  return facts;
}
