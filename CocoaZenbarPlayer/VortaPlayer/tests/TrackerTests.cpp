// The file-system tracker and its signal over real files in a temporary folder.

#include <gtest/gtest.h>

#include <dirent.h>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "CocoaZenbarPlayer/Signal/ZNPPlayerFileSystemSignal.h"
#include "pal/foundation/Exception.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the file tracker and the per-path signal against real files and checks which changes reach
// a delegate. Callbacks arrive on the shared tracker queue while the test thread blocks in
// waitFor, so one mutex guards both the count and the queue flag, and the condition variable links
// the two threads. The tests that expect or provoke changes set the delegate before calling
// track() and touch the file only afterwards. The signal test judges cleanup by comparing the
// process's open descriptors before and after.
class CountingDelegate : public pal::Object, public ZNPPlayerFileSystemTrackerDelegate {
 public:
  void fileDidChange(ZNPPlayerFileSystemTracker&) override {
    std::lock_guard lock(mutex);
    // The flag is and-ed with its old value, so a single callback off the queue leaves it false
    // for good.
    onTrackerQueue = onTrackerQueue && ZNPPlayerFileSystemTracker::trackerQueue()->isCurrent();
    ++changes;
    changed.notify_all();
  }
  // The count is a running total, not the changes since the call: a total already reached returns
  // at once, and false means 30 seconds passed without it.
  bool waitFor(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return changes >= count; });
  }
  int changeCount() {
    std::lock_guard lock(mutex);
    return changes;
  }
  bool allOnTrackerQueue() {
    std::lock_guard lock(mutex);
    return onTrackerQueue;
  }
  std::mutex mutex;
  std::condition_variable changed;
  int changes = 0;
  bool onTrackerQueue = true;
};

// The total includes the "." and ".." entries and the descriptor opendir itself holds, so it is
// only useful for comparing two calls.
int openDescriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d))
      ++count;
    closedir(d);
  }
  return count;
}

TEST(Tracker, ReportsWritesAndDeletionOnItsQueue) {
  testsupport::TempDir dir;
  const auto path = testsupport::writeFile(dir / "watched.txt", "a");
  auto tracker = ZNPPlayerFileSystemTracker::make(pal::URL::fileURLWithPath(path.string()));
  ASSERT_NE(tracker, nullptr);
  auto delegate = std::make_shared<CountingDelegate>();
  tracker->setDelegate(delegate);
  tracker->track();
  EXPECT_TRUE(tracker->isTracking());
  EXPECT_NE(tracker->description().find("(Tracking)"), std::string::npos);
  EXPECT_THROW(tracker->track(), pal::InternalInconsistencyException);
  { std::ofstream(path, std::ios::app) << "more"; }
  ASSERT_TRUE(delegate->waitFor(1));
  // One write may be reported as more than one change, so the wait for the deletion starts from
  // the total seen so far.
  const int afterWrite = delegate->changeCount();
  std::filesystem::remove(path);
  ASSERT_TRUE(delegate->waitFor(afterWrite + 1));
  EXPECT_TRUE(delegate->allOnTrackerQueue());
}

TEST(Tracker, RefusesNonFileURLsAndIgnoresMissingFiles) {
  EXPECT_EQ(ZNPPlayerFileSystemTracker::make(std::nullopt), nullptr);
  EXPECT_EQ(ZNPPlayerFileSystemTracker::make(pal::URL::URLWithString("http://example.invalid/a")), nullptr);
  auto tracker = ZNPPlayerFileSystemTracker::make(pal::URL::fileURLWithPath("/nonexistent/file"));
  ASSERT_NE(tracker, nullptr);
  tracker->track();
  EXPECT_FALSE(tracker->isTracking());
  auto same = ZNPPlayerFileSystemTracker::make(pal::URL::fileURLWithPath("/nonexistent/file"));
  EXPECT_TRUE(tracker->isEqual(*same));
}

TEST(FileSystemSignal, KeepsOneTrackerPerPathAndClosesThemAll) {
  testsupport::TempDir dir;
  const auto a = testsupport::writeFile(dir / "a", "1"), b = testsupport::writeFile(dir / "b", "2");
  auto signal = ZNPPlayerFileSystemSignal::make();
  const int before = openDescriptors();
  signal->startTrackerAtFileURL(pal::URL::fileURLWithPath(a.string()));
  // Holding this reference keeps the first tracker alive, so the pointer comparison below cannot
  // be fooled by a new object at a reused address.
  auto first = signal->trackers().at(a.string());
  signal->startTrackerAtFileURL(pal::URL::fileURLWithPath(a.string()));
  EXPECT_EQ(signal->trackers().at(a.string()), first);
  signal->startTrackerAtFileURL(pal::URL::fileURLWithPath(b.string()));
  signal->startTrackerAtFileURL(pal::URL::fileURLWithPath((dir / "missing").string()));
  // Paths a, b and missing make three; the repeated start for a adds nothing, and the missing file
  // keeps an entry that is not tracking.
  EXPECT_EQ(signal->trackers().size(), 3u);
  EXPECT_FALSE(signal->trackers().at((dir / "missing").string())->isTracking());
  EXPECT_GT(openDescriptors(), before);
  // The test's own reference goes first, so that it cannot keep a's tracker alive past the
  // descriptor count.
  first.reset();
  signal->stopAllTrackers();
  EXPECT_TRUE(signal->trackers().empty());
  EXPECT_EQ(openDescriptors(), before);
}

TEST(Tracker, ChangesAfterTheDelegateWentAwayAreIgnored) {
  testsupport::TempDir dir;
  const auto path = testsupport::writeFile(dir / "w", "a");
  auto tracker = ZNPPlayerFileSystemTracker::make(pal::URL::fileURLWithPath(path.string()));
  auto delegate = std::make_shared<CountingDelegate>();
  tracker->setDelegate(delegate);
  tracker->track();
  // This was the only strong reference in the test, so the null delegate at the end shows that the
  // tracker does not own its delegate.
  delegate.reset();
  { std::ofstream(path, std::ios::app) << "x"; }
  // The queue drains the change (if delivered) without a delegate to tell; a sync on it proves it ran.
  ZNPPlayerFileSystemTracker::trackerQueue()->sync([] {});
  EXPECT_EQ(tracker->delegate(), nullptr);
}

}  // namespace
