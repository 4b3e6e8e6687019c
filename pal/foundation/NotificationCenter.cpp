/*
 * Keeps a list of observations and runs the callbacks that match a posted notification. Adding an
 * observer puts a shared Observation in the Registry and returns a token for the same Observation;
 * ending the token takes it off the list through detach. The registry's mutex guards only the
 * list, and callbacks run after it is released.
 */
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/NoDestructor.h"

#include <mutex>
#include <utility>
#include <vector>

namespace pal {

struct NotificationCenter::Observation final : ObservationToken::State {
  Observation(std::weak_ptr<Registry> registry,
              std::string name,
              const Ref<Object>& sender,
              NotificationObserver callback)
      : registry(std::move(registry)),
        name(std::move(name)),
        filtersSender(sender != nullptr),
        sender(sender),
        callback(std::move(callback)) {}

  // Called with the registry's lock held. A filtered sender that has gone away matches nothing again, even
  // if a new object later takes its address.
  bool matches(const Notification& notification) const {
    if (!name.empty() && name != notification.name) {
      return false;
    }
    if (!filtersSender) {
      return true;
    }
    auto alive = sender.lock();
    return alive && alive == notification.object;
  }

  bool senderIsGone() const { return filtersSender && sender.expired(); }

  void deliver(const Notification& notification) {
    Running running(*this);
    // post calls this without the registry's lock, so the observation may have been ended since it
    // was collected; the callback is then skipped.
    if (running) {
      callback(notification);
    }
  }

  void detach() override;
  // Moving the callback into a local destroys it on return, even if a post in progress still holds
  // the observation itself.
  void releaseCallback() override { NotificationObserver dropped = std::move(callback); }

  const std::weak_ptr<Registry> registry;
  const std::string name;
  const bool filtersSender;
  const Weak<Object> sender;
  NotificationObserver callback;
};

struct NotificationCenter::Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Observation>> observations;  // in the order they were added
};

void NotificationCenter::Observation::detach() {
  // The reference is weak because a token may outlive its centre, and then there is no list to
  // leave. Once locked, it keeps the registry alive until the mutex is released.
  auto owner = registry.lock();
  if (!owner) {
    return;
  }
  std::lock_guard lock(owner->mutex);
  std::erase_if(owner->observations, [this](const auto& entry) { return entry.get() == this; });
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

// The process-wide centres are never destroyed: any thread may post while the process exits.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NoDestructor<NotificationCenter> center;
  return center.get();
}

NotificationCenter& NotificationCenter::workspaceCenter() {
  static NoDestructor<NotificationCenter> center;
  return center.get();
}

ObservationToken NotificationCenter::addObserver(std::string_view name,
                                                 const Ref<Object>& sender,
                                                 NotificationObserver observer) {
  if (!observer) {
    // An empty observer gets an inactive token and is never listed.
    return {};
  }
  auto entry = std::make_shared<Observation>(registry_, std::string(name), sender, std::move(observer));
  std::lock_guard lock(registry_->mutex);
  registry_->observations.push_back(entry);
  return ObservationToken(std::move(entry));
}

void NotificationCenter::post(const Notification& notification) {
  // The shared pointers are copied under the lock and used after it. A callback can thus add or
  // end observers, or post again, without locking the same mutex twice. Observers added during
  // delivery do not receive this notification.
  std::vector<std::shared_ptr<Observation>> matching;
  {
    std::lock_guard lock(registry_->mutex);
    // Observations whose sender has gone away can never fire again; drop them on the way.
    std::erase_if(registry_->observations, [](const auto& entry) { return entry->senderIsGone(); });
    for (const auto& entry : registry_->observations) {
      if (entry->matches(notification)) {
        matching.push_back(entry);
      }
    }
  }
  for (const auto& entry : matching) {
    entry->deliver(notification);
  }
}

void NotificationCenter::post(std::string_view name, const Ref<Object>& object, Dictionary userInfo) {
  post(Notification{std::string(name), object, std::move(userInfo)});
}

}  // namespace pal
