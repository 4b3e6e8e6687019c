#pragma once
// pal::NotificationCenter: named notifications posted by an object and delivered synchronously, on the
// posting thread, to the observers whose name and sender filters match, in the order they were added.

#include <memory>
#include <string>
#include <string_view>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

namespace pal {

struct Notification {
  std::string name;
  Ref<Object> object;  // the sender, or null
  Dictionary userInfo;
};

using NotificationObserver = std::function<void(const Notification& notification)>;

class NotificationCenter {
 public:
  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The application's centre.
  static NotificationCenter& defaultCenter();
  // The centre for notices about the session and the machine (will sleep, did wake).
  static NotificationCenter& workspaceCenter();

  // Observes notifications named `name` (every name when empty) posted by `sender` (any sender when null).
  // The sender is held weakly: once it has gone away the observer never fires again. The observation lasts
  // as long as the token, with the removal guarantees of ObservationToken.
  [[nodiscard]] ObservationToken addObserver(std::string_view name,
                                             const Ref<Object>& sender,
                                             NotificationObserver observer);

  void post(const Notification& notification);
  void post(std::string_view name, const Ref<Object>& object = nullptr, Dictionary userInfo = {});

 private:
  struct Registry;
  struct Observation;
  std::shared_ptr<Registry> registry_;
};

}  // namespace pal
