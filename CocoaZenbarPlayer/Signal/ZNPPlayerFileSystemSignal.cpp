/*
 * Maps each path to one tracker and makes the signal that tracker's delegate. Dropping the map's
 * reference is how a watch is stopped.
 */
#include "CocoaZenbarPlayer/Signal/ZNPPlayerFileSystemSignal.h"

pal::Ref<ZNPPlayerFileSystemSignal> ZNPPlayerFileSystemSignal::make() {
  return std::make_shared<ZNPPlayerFileSystemSignal>();
}

void ZNPPlayerFileSystemSignal::startTrackerAtFileURL(const std::optional<pal::URL>& fileURL) {
  if (!fileURL) {
    return;
  }
  const std::string path = fileURL->path();
  if (trackers_.count(path) != 0) {
    return;
  }
  auto tracker = ZNPPlayerFileSystemTracker::make(fileURL);
  if (!tracker) {
    return;
  }
  // Shares ownership with the signal but points at its delegate base; the tracker keeps it weakly,
  // so no ownership cycle forms. Set before track() so that the first change has a receiver.
  tracker->setDelegate(pal::Ref<ZNPPlayerFileSystemTrackerDelegate>(
      sharedFrom<ZNPPlayerFileSystemSignal>(), static_cast<ZNPPlayerFileSystemTrackerDelegate*>(this)));
  trackers_[path] = tracker;
  tracker->track();
}

void ZNPPlayerFileSystemSignal::stopTrackerAtFileURL(const std::optional<pal::URL>& fileURL) {
  if (!fileURL) {
    return;
  }
  trackers_.erase(fileURL->path());
}

void ZNPPlayerFileSystemSignal::stopAllTrackers() {
  trackers_.clear();
}

void ZNPPlayerFileSystemSignal::fileDidChange(ZNPPlayerFileSystemTracker& tracker) {
  (void)tracker;
}
