#pragma once
// VynCrashEnvironment: the facts about application, process and session that the crash log prints, kept in
// fixed memory for the signal handler. The environment model supplies them through a source function and
// calls refresh() when they change; without a source they come from the system.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

struct VynCrashEnvironmentFacts {
  std::string hardwareModel;
  std::string processName;
  std::uint64_t processId = 0;
  std::string path;  // the application's resource folder
  std::string bundleId;
  std::string appVersion;
  std::string parentProcName;
  std::uint64_t parentProcId = 0;
  std::string osVer;
  std::int64_t startTime = 0;  // ms since 1970; 0 = not known
  std::int64_t backGroundTime = 0;
  std::int64_t resumeTime = 0;
  std::int64_t serverTimeDelta = 0;  // ms
  std::int64_t lastRecordTime = 0;
  std::optional<std::string> sdkVersion;
  std::optional<std::string> userid;
  std::optional<std::string> openudid;
  std::optional<std::string> pIdentity;
  std::string appId;
};

class VynCrashEnvironment {
 public:
  static constexpr std::size_t kMaxText = 256;

  // The copy the handler reads.
  struct Fixed {
    char hardwareModel[kMaxText];
    char processName[kMaxText];
    std::uint64_t processId;
    char path[kMaxText * 4];
    char bundleId[kMaxText];
    char appVersion[kMaxText];
    char parentProcName[kMaxText];
    std::uint64_t parentProcId;
    char osVer[kMaxText];
    std::int64_t startTime, backGroundTime, resumeTime, serverTimeDelta, lastRecordTime;
    bool hasSdkVersion, hasUserid, hasOpenudid, hasPIdentity;
    char sdkVersion[kMaxText];
    char userid[kMaxText];
    char openudid[kMaxText];
    char pIdentity[kMaxText];
    char appId[kMaxText];
    std::int64_t utcOffsetSeconds;  // local time minus UTC, taken at the refresh
  };

  using Source = std::function<VynCrashEnvironmentFacts()>;

  static VynCrashEnvironment& shared();

  // Where the facts come from; an empty source means systemFacts(). Refreshes at once.
  void setSource(Source source);
  // Outside a signal handler: reads the facts and the local time offset again.
  void refresh();
  // Signal-safe.
  const Fixed& current() const;

  // Facts the system gives: machine, program name and id, parent, kernel release, the program's folder.
  static VynCrashEnvironmentFacts systemFacts();

 private:
  Fixed fixed_[2] = {};
  std::atomic<int> active_{0};
  std::mutex mutex_;
  Source source_;
};
