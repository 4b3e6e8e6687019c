#pragma once
// ZNPPlayerFileSystemTrackerDelegate: told when a tracked file was written, extended, deleted, renamed or
// revoked, on the tracker queue.

class ZNPPlayerFileSystemTracker;

class ZNPPlayerFileSystemTrackerDelegate {
 public:
  virtual ~ZNPPlayerFileSystemTrackerDelegate() = default;
  virtual void fileDidChange(ZNPPlayerFileSystemTracker& tracker) { (void)tracker; }
};
