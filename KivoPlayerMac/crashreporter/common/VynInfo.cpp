/*
 * Six observers feed one path: a notification reaches its handler, the handler passes a fixed
 * number to handleEvent, and that stores the number, calls the subscriber's block and queues the
 * announcement. The event number is atomic, while the block, the access point name and the
 * observation tokens share one mutex. Nothing is observed until start has run.
 */
#include "KivoPlayerMac/crashreporter/common/VynInfo.h"

#include "pal/dispatch/DispatchQueue.h"

pal::Ref<VynInfo> VynInfo::sharedInfo() {
  static const pal::Ref<VynInfo> instance = std::make_shared<VynInfo>();
  return instance;
}

void VynInfo::start(pal::NotificationCenter& center) {
  using Handler = void (VynInfo::*)(const pal::Notification&);
  const std::pair<const char*, Handler> handlers[] = {
      {kVynApplicationDidResignActiveNotification, &VynInfo::applicationDidEnterBackgroundHandler},
      {kVynApplicationWillBecomeActiveNotification, &VynInfo::applicationWillEnterForegroundHandler},
      {kVynApplicationDidFinishLaunchingNotification, &VynInfo::applicationDidFinishLaunchingHandler},
      {kVynApplicationDidBecomeActiveNotification, &VynInfo::applicationDidBecomeActiveHandler},
      {kVynApplicationWillResignActiveNotification, &VynInfo::applicationWillResignActiveHandler},
      {kVynApplicationWillTerminateNotification, &VynInfo::applicationWillTerminateHandler},
  };
  // The weak reference keeps a registered observer from extending this object's life; a
  // notification that arrives after its destruction does nothing.
  const pal::Weak<VynInfo> weakSelf = sharedFrom<VynInfo>();
  std::vector<pal::ObservationToken> tokens;
  for (const auto& entry : handlers) {
    // Named copies: a lambda cannot capture the names of a structured binding under every compiler.
    const Handler handler = entry.second;
    tokens.push_back(
        center.addObserver(entry.first, nullptr, [weakSelf, handler](const pal::Notification& note) {
          if (auto self = weakSelf.lock()) {
            ((*self).*handler)(note);
          }
        }));
  }
  // Observers are registered before the lock is taken, so no call into the centre happens under
  // mutex_.
  std::lock_guard lock(mutex_);
  for (auto& token : tokens) {
    observations_.push_back(std::move(token));
  }
}

void VynInfo::postAppLifeCycleNotification(std::int64_t) {
  pal::Ref<VynInfo> self = sharedFrom<VynInfo>();
  pal::DispatchQueue::main()->async([self] {
    pal::NotificationCenter::defaultCenter().post(VynApplicationLifecycleChangedNotification, self);
  });
}

void VynInfo::handleEvent(std::int64_t event) {
  setLastEvent(event);
  // The block is copied under the lock but called outside it, so it may replace itself through
  // setLifecycleEventBlock without deadlocking on the non-recursive mutex.
  if (const auto block = lifecycleEventBlock()) {
    block(lastEvent());
  }
  postAppLifeCycleNotification(lastEvent());
}

std::string VynInfo::networkAPN() const {
  std::lock_guard lock(mutex_);
  return networkAPN_;
}

void VynInfo::setNetworkAPN(std::string apn) {
  std::lock_guard lock(mutex_);
  networkAPN_ = std::move(apn);
}

VynInfo::LifecycleEventBlock VynInfo::lifecycleEventBlock() const {
  std::lock_guard lock(mutex_);
  return lifecycleEventBlock_;
}

void VynInfo::setLifecycleEventBlock(LifecycleEventBlock block) {
  std::lock_guard lock(mutex_);
  lifecycleEventBlock_ = std::move(block);
}
