/*
 * Implements a player that keeps its properties and the actions sent to it in memory, and builds
 * the controller, manager and scene context that tests put on top of it. One mutex guards both
 * stores, so a test may read while another thread writes. Reading the actions locks each weak
 * source, so a source that has since been destroyed comes back null.
 */
#include "KVPPlatform/tests/PlatformTestSupport.h"

#include <thread>

#include "pal/dispatch/RunLoop.h"

namespace platformtest {

pal::Value ScriptedPlayer::valueForPropertyKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = properties_.find(key);
  // A missing key reads as null, and setting null erases the key, so the two cases cannot be told
  // apart.
  return it == properties_.end() ? pal::Value() : it->second;
}

void ScriptedPlayer::setValueForPropertyKey(const pal::Value& value, std::string_view key) {
  setProperty(key, value);
}

void ScriptedPlayer::sendAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (!action) {
    return;
  }
  std::lock_guard lock(mutex_);
  actions_.push_back({action->actionType(), action->source(), action->payload()});
}

void ScriptedPlayer::setProperty(std::string_view key, pal::Value value) {
  std::lock_guard lock(mutex_);
  if (value.isNull()) {
    if (auto it = properties_.find(key); it != properties_.end()) {
      properties_.erase(it);
    }
  } else {
    properties_.insert_or_assign(std::string(key), std::move(value));
  }
}

std::vector<SentAction> ScriptedPlayer::actions() const {
  std::lock_guard lock(mutex_);
  std::vector<SentAction> sent;
  sent.reserve(actions_.size());
  for (const auto& action : actions_) {
    sent.push_back({action.type, action.source.lock(), action.payload});
  }
  return sent;
}

std::vector<SentAction> ScriptedPlayer::actions(const std::string& type) const {
  std::vector<SentAction> matching;
  // Filters the copy that actions() made under the lock. Locking here as well would deadlock,
  // since the mutex is not recursive.
  for (auto& action : actions()) {
    if (action.type == type) {
      matching.push_back(action);
    }
  }
  return matching;
}

void ScriptedPlayer::clearActions() {
  std::lock_guard lock(mutex_);
  actions_.clear();
}

// Each member is built from the one before it, so their declaration order must stay player,
// controller, manager.
ScriptedStack::ScriptedStack()
    : player(std::make_shared<ScriptedPlayer>()),
      controller(ZNPPlayerController::controllerWithPlayer(player)),
      manager(ZNPPlayerManager::managerWithPlayerController(controller)) {}

ScriptedSceneContext::ScriptedSceneContext(std::optional<pal::Rect> contentFrame) {
  // Assigned in the body because stack is a member of this class and is built only after the base
  // that holds manager.
  manager = stack.manager;
  if (contentFrame) {
    contentView = std::make_shared<pal::View>(*contentFrame);
  }
}

}  // namespace platformtest
