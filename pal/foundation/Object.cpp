/*
 * Implements the token that ends an observation, and the default behaviour of Object. Each
 * callback is bracketed by enter and leave, which list the running threads, while end turns the
 * state inactive, detaches it and waits for callbacks on other threads. Whichever of leave and end
 * finds the list empty first after that releases the callback, and the released flag keeps it to
 * one release. Object supplies names, descriptions and key path lookup.
 */
#include "pal/foundation/Object.h"

#include <cxxabi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <typeinfo>

namespace pal {

// ObservationToken

ObservationToken::ObservationToken(ObservationToken&& other) noexcept : state_(std::move(other.state_)) {}

ObservationToken& ObservationToken::operator=(ObservationToken&& other) noexcept {
  // Without this test, assigning a token to itself would end its own observation.
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
  }
  return *this;
}

ObservationToken::~ObservationToken() {
  reset();
}

void ObservationToken::reset() {
  // The state is moved out first, so the token is already empty if end leads back to it, and the
  // local keeps the state alive until end returns.
  if (auto state = std::move(state_)) {
    state->end();
  }
}

bool ObservationToken::isActive() const {
  return state_ && state_->isActive();
}

struct ObservationToken::State::Sync {
  std::mutex mutex;
  std::condition_variable idle;
  bool active = true;
  bool released = false;
  std::vector<std::thread::id> running;  // one entry per callback in progress (recursion adds more)

  bool isRunningHere() const {
    return std::find(running.begin(), running.end(), std::this_thread::get_id()) != running.end();
  }
};

ObservationToken::State::State() : sync_(std::make_unique<Sync>()) {}

ObservationToken::State::~State() = default;

bool ObservationToken::State::enter() {
  std::lock_guard lock(sync_->mutex);
  if (!sync_->active) {
    return false;
  }
  sync_->running.push_back(std::this_thread::get_id());
  return true;
}

void ObservationToken::State::leave() {
  // Decided under the lock but acted on after it, since destroying a callback can run destructors
  // that come back to this observation.
  bool release = false;
  {
    Sync& sync = *sync_;
    std::lock_guard lock(sync.mutex);
    // Removes one entry only: a callback that re-entered itself on this thread has two, and the
    // outer call must still count as running.
    auto it = std::find(sync.running.begin(), sync.running.end(), std::this_thread::get_id());
    if (it != sync.running.end()) {
      sync.running.erase(it);
    }
    if (sync.running.empty()) {
      release = !sync.active && !sync.released;
      sync.released = sync.released || release;
      sync.idle.notify_all();
    }
  }
  if (release) {
    releaseCallback();
  }
}

void ObservationToken::State::end() {
  Sync& sync = *sync_;
  std::unique_lock lock(sync.mutex);
  if (!sync.active) {
    return;
  }
  // Cleared before detaching, so enter refuses new callbacks while old ones drain. The lock is
  // dropped around detach, which takes a lock of its own in the notification centre.
  sync.active = false;
  lock.unlock();
  detach();
  lock.lock();
  // From inside one of its own callbacks the observation cannot wait for itself; the callback that is
  // running drops the observer when it returns.
  if (!sync.isRunningHere()) {
    sync.idle.wait(lock, [&sync] { return sync.running.empty(); });
  }
  // False if a callback is still running, as when end was called from inside it, or if leave has
  // already claimed the release.
  bool release = sync.running.empty() && !sync.released;
  sync.released = sync.released || release;
  lock.unlock();
  if (release) {
    releaseCallback();
  }
}

bool ObservationToken::State::isActive() const {
  std::lock_guard lock(sync_->mutex);
  return sync_->active;
}

// Object

Object::Object() = default;

Object::~Object() = default;

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw name when demangling fails. On success "N3pal6ObjectE" becomes
  // "pal::Object". The demangler allocates its result with malloc, hence the free, which accepts
  // null.
  std::string result = (status == 0 && name) ? name : type.name();
  std::free(name);
  return result;
}

std::string Object::className() const {
  return demangledTypeName(typeid(*this));
}

std::string Object::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<" + className() + ": " + address + ">";
}

Value Object::valueForKey(std::string_view) const {
  return {};
}

bool Object::setValueForKey(const Value&, std::string_view) {
  return false;
}

Value Object::valueForKeyPath(std::string_view keyPath) const {
  const Object* current = this;
  // Owns the object that current points to, which might otherwise die with part at the end of each
  // round. For "a.b" the first round fetches the object under "a", and the second asks it for "b".
  // A step that yields no object ends the walk with an empty value.
  Ref<Object> hold;
  while (true) {
    auto dot = keyPath.find('.');
    if (dot == std::string_view::npos) {
      return current->valueForKey(keyPath);
    }
    Value part = current->valueForKey(keyPath.substr(0, dot));
    hold = part.asObject();
    if (!hold) {
      return {};
    }
    current = hold.get();
    keyPath.remove_prefix(dot + 1);
  }
}

}  // namespace pal
