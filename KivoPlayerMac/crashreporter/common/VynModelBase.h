#pragma once
// VynModelBase: the crash reporter's one process-wide environment: application, device, OS and process
// facts, the host's and the service's values, extra values, and the persistent key-value store
// "vynios.plist". It is the header environment that request headers read.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/VynHeaderEnvironment.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/UserDefaults.h"
#include "pal/foundation/Value.h"

class VynModelBase : public pal::Object, public VynHeaderEnvironment {
 public:
  // Store keys.
  static constexpr const char* kAppIdKey = "ana_appid_key";
  static constexpr const char* kStrategyStatusKey = "ana_strategy_status_key";
  static constexpr const char* kNorbiKey = "ana_norbi";
  static constexpr const char* kVersionHashKey = "ana_ver_hash";
  static constexpr const char* kOpenUdidKey = "vyn.openuuid";
  static constexpr const char* kLastCrashTimeKey = "last_crash_time";
  static constexpr const char* kLastCrashReportedKey = "last_crash_reported";
  static constexpr const char* kStoreFileName = "vynios.plist";
  static constexpr const char* kStoreFolderName = "com.wexmoor.vyn";
  static constexpr const char* kComponentInfosDefaultsKey = "TavrikSDKInfos";

  static constexpr const char* kExtraKeyPrefix = "C04_SDK_";
  static constexpr std::size_t kMaxExtras = 20;
  static constexpr std::size_t kMaxExtraKeyLength = 128;
  static constexpr std::size_t kMaxExtraValueLength = 256;

  // The shared model, made on first use; it installs itself as the shared header environment.
  static pal::Ref<VynModelBase> getDefualtAnaModel();
  // A model whose store lives in `storeDirectory` (the Application Support folder when nothing is given).
  static pal::Ref<VynModelBase> create(std::optional<std::filesystem::path> storeDirectory = std::nullopt);

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  explicit VynModelBase(PrivateTag);

  // "<short>(<build>)" when both are present and non-empty, else the one that is, else empty.
  static std::string appVersionText(const std::optional<std::string>& shortVersion,
                                    const std::optional<std::string>& build);
  // The defaults' component dictionary as "[key,value] " per entry, in key order.
  static std::string componentInfosFrom(const pal::UserDefaults& defaults);
  // Country and language of a locale name such as "pt_BR.UTF-8"; empty for "C" and "POSIX".
  static std::pair<std::string, std::string> countryAndLanguageOf(const std::string& locale);

  // Identity and version.
  std::string appId() const override;
  void setAppId(std::optional<std::string> appId);
  void checkVer();
  bool isVersionChanged() const { return versionChanged_.load(); }
  std::optional<std::string> strategyStatus() const;
  void setStrategyStatus(const std::string& status) override;
  void setNorbi(const std::string& norbi) override;

  // Header facts.
  std::string bundleId() const override;
  void setBundleId(std::string bundleId);
  std::string appVersion() const override;
  void setAppVersion(std::string version);
  std::string channel() const override;
  void setChannel(std::optional<std::string> channel);
  std::string sdkVersion() const override;
  std::string hardwareModel() const override;
  std::string osVer() const override;
  float osVerFloat() const { return osVerFloat_; }
  std::string userid() const override;
  void setUserid(std::string userid);
  std::string openudid() const override;
  // Replaces the device id of this process only; the stored one stays.
  void setOpenudid(std::string openudid);
  std::string sessionId() const override;
  std::string norbi() const override;
  std::string idfv() const override;
  std::string networkAPN() const override;
  std::int64_t strategyLastUpdateTime() const override;
  // Where the current strategy's update time comes from (the crash module sets it).
  void setStrategyUpdateTimeSource(std::function<std::int64_t()> source);
  std::int32_t platformId() const { return platformId_; }
  std::optional<std::string> pIdentity() const;

  // Values learnt from the service and the lifecycle.
  std::string gatewayIP() const;
  void setGatewayIP(std::string ip);
  std::int64_t serverTimeDelta() const { return serverTimeDelta_.load(); }
  void setServerTimeDelta(std::int64_t delta) { serverTimeDelta_.store(delta); }
  std::int64_t lastRecordTime() const { return lastRecordTime_.load(); }
  void setLastRecordTime(std::int64_t time) { lastRecordTime_.store(time); }
  std::int64_t startTime() const { return startTime_; }
  std::int64_t backGroundTime() const { return backGroundTime_.load(); }
  void setBackGroundTime(std::int64_t time) { backGroundTime_.store(time); }
  std::int64_t resumeTime() const { return resumeTime_.load(); }
  void setResumeTime(std::int64_t time) { resumeTime_.store(time); }
  bool isReet() const { return isReet_; }

  // Facts computed on first read.
  std::int64_t processId() const;
  std::string processName() const;
  std::int64_t parentProcId() const;
  std::string parentProcName() const;
  std::string cpuArch() const;
  std::int64_t diskSize() const;
  std::int64_t memSize() const;
  std::string country() const;
  std::string language() const;
  std::map<std::string, std::string> executableInfo() const;
  std::string executableUUID() const;
  std::string executableArch() const;
  std::string executableBaseAddress() const;
  std::string componentInfos() const;

  // Extra values, stored under "C04_SDK_" + key.
  void addExtraValue(const std::string& value, const std::string& key);
  void removeExtraValueForKey(const std::string& key);
  void removeAllExtraValues();
  std::map<std::string, std::string> extras() const;

  // The key-value store.
  void resetBundlePath(const std::string& directory);
  void initBundleFile();
  // Sets the key and saves the whole store (the write runs later, off the caller's thread).
  void persistKey(const std::string& key, const pal::Value& value);
  // Memory only.
  void setKey(const std::string& key, const pal::Value& value);
  void unSetKey(const std::string& key);
  void persistAllKey();
  // Saves the whole store now, on the calling thread (the crash path cannot wait for a queued write).
  bool persistAllKeyNow();
  // Waits until every queued store write has finished.
  void waitForStoreWrites();
  pal::Value getKey(const std::string& key) const;
  // The text under the key; nothing when it is missing or holds something else.
  std::optional<std::string> getStringKey(const std::string& key) const;
  std::optional<std::string> getVersionHash() const;
  void saveVersionHash(const std::optional<std::string>& hash);
  std::filesystem::path storeFilePath() const;

  std::string className() const override { return "VynModelBase"; }

 private:
  struct StoreWriter;

  void setUp(std::optional<std::filesystem::path> storeDirectory);
  void applyStrategyStatus(std::optional<std::string> status);
  void scheduleSave();
  void ensureLoadedLocked() const;

  mutable std::recursive_mutex mutex_;
  std::optional<std::string> appId_;
  std::string appVersion_;
  std::string bundleId_;
  std::int32_t platformId_ = 4;
  std::string hardwareModel_;
  std::string osVer_;
  float osVerFloat_ = 0;
  std::string userid_ = "Unknown";
  mutable std::optional<std::string> openudid_;
  std::string gatewayIP_ = "Unknown";
  std::optional<std::string> channel_;
  std::string sdkVersion_ = "2.2.4.3";
  std::string sessionId_;
  std::optional<std::string> localVer_;
  std::atomic<std::int64_t> serverTimeDelta_{0};
  std::atomic<std::int64_t> lastRecordTime_{0};
  std::int64_t startTime_ = 0;
  std::atomic<std::int64_t> backGroundTime_{0};
  std::atomic<std::int64_t> resumeTime_{0};
  bool isReet_ = false;
  mutable std::int64_t processId_ = 0;
  mutable std::string processName_;
  mutable std::int64_t parentProcId_ = 0;
  mutable std::string parentProcName_;
  mutable std::string cpuArch_;
  mutable std::int64_t diskSize_ = 0;
  mutable std::int64_t memSize_ = 0;
  mutable std::string country_;
  mutable std::string language_;
  std::optional<std::string> pIdentity_;
  mutable std::optional<std::string> norbi_;
  mutable std::optional<std::map<std::string, std::string>> executableInfo_;
  std::map<std::string, std::string> extras_;
  std::optional<std::string> strategyStatus_;
  std::function<std::int64_t()> strategyUpdateTimeSource_;

  // The store: loaded once, written whole.
  mutable bool storeLoaded_ = false;
  mutable pal::Dictionary vynBundleData_;
  mutable std::filesystem::path storePath_;
  std::optional<std::filesystem::path> storeFolder_;
  std::atomic<bool> versionChanged_{false};
  std::shared_ptr<StoreWriter> writer_;
  pal::Ref<pal::DispatchQueue> storeQueue_;
};
