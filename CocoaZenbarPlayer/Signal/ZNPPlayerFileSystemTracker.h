#pragma once
// ZNPPlayerFileSystemTracker: watches one file (inotify) and tells its delegate, on the process-wide tracker
// queue, when the file is written, extended, deleted, renamed or its file system goes away.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "CocoaZenbarPlayer/Signal/ZNPPlayerFileSystemTrackerDelegate.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/URL.h"

class ZNPPlayerFileSystemTracker : public pal::Object {
 public:
  // Null for no URL or one that is not a file URL.
  static pal::Ref<ZNPPlayerFileSystemTracker> make(const std::optional<pal::URL>& fileURL);
  ~ZNPPlayerFileSystemTracker() override;

  // The queue every tracker's changes are delivered on.
  static pal::Ref<pal::DispatchQueue> trackerQueue();

  // Starts watching. Nothing when no file is at the path (or it cannot be watched, which is logged); throws
  // pal::InternalInconsistencyException when already tracking.
  void track();
  bool isTracking() const;

  const pal::URL& fileURL() const { return fileURL_; }
  pal::Ref<ZNPPlayerFileSystemTrackerDelegate> delegate() const;
  void setDelegate(const pal::Ref<ZNPPlayerFileSystemTrackerDelegate>& delegate);

  std::string className() const override { return "ZNPPlayerFileSystemTracker"; }
  std::string description() const override;
  bool isEqual(const ZNPPlayerFileSystemTracker& other) const {
    return fileURL_.absoluteString() == other.fileURL_.absoluteString();
  }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  ZNPPlayerFileSystemTracker(PrivateTag, pal::URL fileURL);

 private:
  class Source;

  const pal::URL fileURL_;
  mutable std::mutex mutex_;
  std::unique_ptr<Source> source_;
  std::atomic<bool> tracking_{false};
  pal::Weak<ZNPPlayerFileSystemTrackerDelegate> delegate_;
};
