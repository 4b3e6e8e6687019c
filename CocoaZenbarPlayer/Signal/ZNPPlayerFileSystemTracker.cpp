/*
 * Turns inotify events on one path into fileDidChange calls. track() creates a Source, whose
 * thread sleeps in poll() until events or a stop signal arrive, and posts one block per batch of
 * changes to a serial queue shared by the trackers. The block reaches the tracker and its delegate
 * through weak references, so either may vanish before it runs. Destroying the tracker destroys
 * the Source, which wakes and joins the thread.
 */
#include "CocoaZenbarPlayer/Signal/ZNPPlayerFileSystemTracker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/FileUtils.h"

namespace {

// Written, extended, deleted, renamed, or the file system went away.
constexpr std::uint32_t kWatchedEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// Owns one descriptor and closes it once; copying is disabled because two owners would close the
// same number twice. A negative value means there is nothing to close.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

// The watch of one tracker: an inotify descriptor read by its own thread, which posts each batch of changes
// to the tracker queue. Destroying it stops the thread and closes both descriptors.
class ZNPPlayerFileSystemTracker::Source {
 public:
  static std::unique_ptr<Source> start(const std::string& path,
                                       pal::Weak<ZNPPlayerFileSystemTracker> tracker) {
    auto source = std::unique_ptr<Source>(new Source(std::move(tracker)));
    if (!source->inotify_.valid() || !source->stop_.valid()) {
      return nullptr;
    }
    // The watch is added before the thread starts. On failure the Source is destroyed with no
    // thread to join, and its descriptors close themselves.
    if (::inotify_add_watch(source->inotify_.get(), path.c_str(), kWatchedEvents) < 0) {
      return nullptr;
    }
    // The raw pointer stays valid because ~Source() joins the thread before the members are
    // destroyed.
    source->thread_ = std::thread([raw = source.get()] { raw->run(); });
    return source;
  }

  ~Source() {
    const std::uint64_t one = 1;
    // The eventfd is never read, so it stays readable and the thread sees the stop even if it is
    // not in poll() yet.
    [[maybe_unused]] const ssize_t written = ::write(stop_.get(), &one, sizeof one);
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  explicit Source(pal::Weak<ZNPPlayerFileSystemTracker> tracker)
      : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        stop_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
        tracker_(std::move(tracker)) {}

  void run() {
    alignas(inotify_event) char buffer[4096];
    while (true) {
      pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        return;
      }
      // Stop is checked first, so changes still unread at that point are dropped.
      if (fds[1].revents != 0) {
        return;
      }
      bool changed = false;
      bool gone = false;
      ssize_t length;
      // The descriptor is non-blocking, so this drains the queue until read() fails, and several
      // writes can become one notification. Each record is a header plus len name bytes: two
      // 16-byte records with len 0 sit at offsets 0 and 16, and offset 32 ends the inner loop.
      while ((length = ::read(inotify_.get(), buffer, sizeof buffer)) > 0) {
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
          inotify_event event;
          std::memcpy(&event, buffer + offset, sizeof event);
          changed = changed || (event.mask & kWatchedEvents) != 0;
          gone = gone || (event.mask & IN_IGNORED) != 0;
          offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
      }
      if (changed) {
        // Only a weak reference is captured, and it is locked on the queue. Were the watcher
        // thread to drop the last strong reference, ~Source() would try to join its own thread.
        ZNPPlayerFileSystemTracker::trackerQueue()->async([weak = tracker_] {
          auto tracker = weak.lock();
          if (!tracker) {
            return;
          }
          if (auto delegate = tracker->delegate()) {
            delegate->fileDidChange(*tracker);
          }
        });
      }
      if (gone) {
        return;  // the watch ended with the file; nothing more will come
      }
    }
  }

  FileDescriptor inotify_;
  FileDescriptor stop_;
  pal::Weak<ZNPPlayerFileSystemTracker> tracker_;
  std::thread thread_;
};

ZNPPlayerFileSystemTracker::ZNPPlayerFileSystemTracker(PrivateTag, pal::URL fileURL)
    : fileURL_(std::move(fileURL)) {}

ZNPPlayerFileSystemTracker::~ZNPPlayerFileSystemTracker() = default;

pal::Ref<ZNPPlayerFileSystemTracker> ZNPPlayerFileSystemTracker::make(
    const std::optional<pal::URL>& fileURL) {
  if (!fileURL || !fileURL->isFileURL()) {
    return nullptr;
  }
  return std::make_shared<ZNPPlayerFileSystemTracker>(PrivateTag{}, *fileURL);
}

pal::Ref<pal::DispatchQueue> ZNPPlayerFileSystemTracker::trackerQueue() {
  static const pal::Ref<pal::DispatchQueue> queue =
      pal::DispatchQueue::makeSerial("com.wexmoor.ZNPPlayer.Tracker");
  return queue;
}

void ZNPPlayerFileSystemTracker::track() {
  const std::string path = fileURL_.path();
  if (!pal::FileUtils::fileExists(path)) {
    return;
  }
  // Held across the check and the assignment so that two concurrent calls cannot both create a
  // Source. description() does not take this mutex, so it can be called here.
  std::lock_guard lock(mutex_);
  if (source_) {
    throw pal::InternalInconsistencyException("Tracker '" + description() + "' can NOT track twice.");
  }
  source_ = Source::start(path, sharedFrom<ZNPPlayerFileSystemTracker>());
  if (!source_) {
    ZNP_LOG(ZNPLogLevelError, "Tracker '" + description() + "' open file failure.");
    return;
  }
  tracking_.store(true);
}

bool ZNPPlayerFileSystemTracker::isTracking() const {
  return tracking_.load();
}

// Returns a strong reference that keeps the delegate alive during the callback, or null once the
// delegate is gone.
pal::Ref<ZNPPlayerFileSystemTrackerDelegate> ZNPPlayerFileSystemTracker::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void ZNPPlayerFileSystemTracker::setDelegate(const pal::Ref<ZNPPlayerFileSystemTrackerDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

std::string ZNPPlayerFileSystemTracker::description() const {
  std::string text = pal::Object::description() + "[fileURL: " + fileURL_.absoluteString() + "]";
  if (tracking_.load()) {
    text += "(Tracking)";
  }
  return text;
}
