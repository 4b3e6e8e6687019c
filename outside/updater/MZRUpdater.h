#pragma once
// MZRUpdater: the program's updater. It checks a feed address from the application's Info.plist
// ("MZRUpdaterFeedURL", empty by default: then every check does nothing) with one HTTP GET on a worker
// thread; the feed answers JSON with the newest "app_version". A newer version than the running one is
// announced once on standard error and kept for the caller; a failed check only records its reason. The
// feed is fetched over https (verified), or plain http only from this machine's loopback: another plain
// http feed is refused before any connection, with its reason recorded and written on standard error.
// Whether the updater may show its window follows the application's activation. Thread-safe.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class MZRUpdater {
 public:
  static MZRUpdater& standardUpdater();

  // A check in the background (at launch).
  void autoCheckUpdate();
  // A check the user asked for.
  void activeCheckUpdate();
  void canShowUpdaterWindow(bool canShow) { canShowWindow_.store(canShow); }
  bool isUpdaterWindowAllowed() const { return canShowWindow_.load(); }

  // For callers and tests: the feed (overrides the Info.plist value), waiting for a running check, and its
  // outcome.
  void setFeedURL(std::optional<std::string> url);
  std::optional<std::string> feedURL() const;
  void waitUntilIdle();
  std::optional<std::string> availableVersion() const;
  std::optional<std::string> lastError() const;
  int checksStarted() const { return checksStarted_.load(); }

  // Whether version a is newer than b, comparing dot-separated numbers ("1.10" is newer than "1.9").
  static bool isNewerVersion(const std::string& a, const std::string& b);

  MZRUpdater() = default;
  ~MZRUpdater();

 private:
  void check(bool userInitiated);
  void runCheck(std::string url, std::string currentVersion, bool userInitiated);

  mutable std::mutex mutex_;
  std::optional<std::string> feedURL_;
  bool feedOverridden_ = false;
  std::optional<std::string> availableVersion_;
  std::optional<std::string> lastError_;
  std::thread worker_;
  std::atomic<bool> canShowWindow_{true};
  std::atomic<int> checksStarted_{0};
};
