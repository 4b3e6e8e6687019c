#pragma once
// VynCrashData: the in-memory record of a crash while it is handled. One process-wide record (expData)
// also holds, ahead of any crash, the application's scene values, user key-value data and session events.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/CrashBinInfo.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynThreadInfo.h"

class VynCrashData {
 public:
  // The uncaught exception (or the application's customized exception) behind a crash.
  struct Exception {
    std::string name;
    std::string reason;
    std::vector<std::uint64_t> callStackReturnAddresses;
    std::vector<std::string> callStackSymbols;
    bool customized = false;  // built by a customized exception report: its symbols are the crash stack
  };

  static constexpr std::size_t kMaxSessionEvents = 100;
  static constexpr std::size_t kMaxSessionEventLength = 200;
  static constexpr std::size_t kMaxUserMapEntries = 20;
  static constexpr std::size_t kMaxSceneEntries = 15;
  static constexpr std::size_t kMaxKeyLength = 64;
  static constexpr std::size_t kMaxValueLength = 512;

  // The process-wide record, created on first use and kept for the process lifetime.
  static const std::shared_ptr<VynCrashData>& expData();

  // Length of a text as the limits count it: UTF-16 code units.
  static std::size_t characterCount(const std::string& text);

  // ---- Session events and user data (application threads) ----
  void appendSessionEvent(const std::optional<std::string>& event);
  void addUserMapData(const std::optional<std::string>& key, const std::optional<std::string>& value);
  std::vector<std::string> sessionEvents() const;
  std::map<std::string, std::string> userMaps() const;
  // Copies for the crash path: nothing when a writer holds the container (a stopped or crashed thread may
  // hold it for ever), so the crash path never waits.
  std::optional<std::vector<std::string>> trySessionEvents() const;
  std::optional<std::map<std::string, std::string>> tryUserMaps() const;

  // ---- Scene values ----
  void setScene(unsigned long scene);
  unsigned long currentScene() const;
  void addSceneValue(const std::optional<std::string>& value, const std::optional<std::string>& key);
  void setSdkScene(unsigned long scene);
  void addSdkSceneValue(const std::optional<std::string>& value, const std::optional<std::string>& key);
  std::optional<std::string> sceneValueForKey(const std::string& key) const;
  void removeSceneValueForKey(const std::string& key);
  void removeAllSceneValues();
  std::map<std::string, std::string> allSceneValues() const;
  // The other record's scene values, as they are stored.
  void copySceneData(const VynCrashData& other);

  // ---- Lines gathered while the first signal is handled ----
  void addLastExceptionInfo(const std::string& text);
  std::string lastExceptionInfo() const;

  // The crash's stack text: the customized exception's symbols, else the exception's frames, else the
  // crashed thread's frames, else "empty stack".
  std::string crashStack() const;
  bool needCheckFirstLineOcMsg() const;

  // ---- Crash fields, written on the crashing thread ----
  std::int64_t time = 0;
  std::optional<std::string> type;
  std::optional<std::string> error;
  std::optional<std::string> address;
  std::optional<std::string> errorStack;
  std::optional<std::string> thread;
  std::int32_t crashThread = 0;  // the crashing thread's id
  std::optional<std::string> processName;
  std::optional<std::string> processUUID;
  std::optional<std::string> processArch;
  std::optional<std::string> processAddr;
  std::vector<CrashBinInfo> crashBinInfos;
  std::vector<std::string> crashStackShortNames;
  std::vector<std::string> allStackShortNames;
  std::optional<Exception> exp;
  std::optional<std::string> crashlog;
  std::optional<std::string> handler;
  std::vector<std::shared_ptr<VynThreadInfo>> allThreadInfos;
  std::shared_ptr<VynThreadInfo> crashThreadInfo;
  std::shared_ptr<VynThreadInfo> ocThreadInfo;
  std::optional<std::string> registerDatas;
  std::optional<std::string> objcMsgData;
  bool crashOnceMore = false;
  bool customizedException = false;
  std::optional<std::string> customizedCrashType;  // the upload's crash type of a customized exception
  std::shared_ptr<VynCrashData> currentCustomizedCrashData;
  std::optional<std::vector<std::string>> sdkCrashCallStack;

  bool isCustomizedException() const { return customizedException; }

 private:
  // Stores under "<prefix><key>" when the key is letters and digits; shared by both scene setters.
  bool isSceneKey(const std::string& key) const;

  mutable std::mutex eventsMutex_;
  std::deque<std::string> sessionEvents_;
  mutable std::mutex userMapsMutex_;
  std::map<std::string, std::string> userMaps_;
  mutable std::mutex sceneMutex_;
  std::map<std::string, std::string> sceneData_;
  mutable std::mutex lastExceptionMutex_;
  std::string lastExceptionInfo_;
};
