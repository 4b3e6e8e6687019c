#pragma once
// ZNPPlayerFileSystemSignal: a player signal that keeps one file-system tracker per path and is told of
// changes to those files (subclasses react in fileDidChange).

#include <map>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerSignal.h"
#include "CocoaZenbarPlayer/Signal/ZNPPlayerFileSystemTracker.h"
#include "CocoaZenbarPlayer/Signal/ZNPPlayerFileSystemTrackerDelegate.h"
#include "pal/foundation/URL.h"

// Its operations are meant to be called from one thread; fileDidChange comes on the tracker queue.
class ZNPPlayerFileSystemSignal : public ZNPPlayerSignal, public ZNPPlayerFileSystemTrackerDelegate {
 public:
  static pal::Ref<ZNPPlayerFileSystemSignal> make();
  ZNPPlayerFileSystemSignal() = default;

  // Keeps a tracker for the URL's path (a second start for the same path keeps the first) and starts it.
  void startTrackerAtFileURL(const std::optional<pal::URL>& fileURL);
  // Drops the tracker of the URL's path, which ends its watch.
  void stopTrackerAtFileURL(const std::optional<pal::URL>& fileURL);
  void stopAllTrackers();

  const std::map<std::string, pal::Ref<ZNPPlayerFileSystemTracker>>& trackers() const { return trackers_; }

  void fileDidChange(ZNPPlayerFileSystemTracker& tracker) override;
  std::string className() const override { return "ZNPPlayerFileSystemSignal"; }

 private:
  std::map<std::string, pal::Ref<ZNPPlayerFileSystemTracker>> trackers_;
};
