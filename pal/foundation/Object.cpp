#include "pal/foundation/Object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace pal {

// ObservationToken

ObservationToken::ObservationToken(ObservationToken&& other) noexcept : state_(std::move(other.state_)) {}

ObservationToken& ObservationToken::operator=(ObservationToken&& other) noexcept {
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
  if (auto state = std::move(state_)) {
    state->end();
  }
}

bool ObservationToken::isActive() const {
  return state_ && state_->isActive();
}

ObservationToken::State::~State() = default;

bool ObservationToken::State::enter() {
  std::lock_guard lock(mutex_);
  if (!active_) {
    return false;
  }
  running_.push_back(std::this_thread::get_id());
  return true;
}

void ObservationToken::State::leave() {
  bool release = false;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(running_.begin(), running_.end(), std::this_thread::get_id());
    if (it != running_.end()) {
      running_.erase(it);
    }
    if (running_.empty()) {
      release = !active_ && !released_;
      released_ = released_ || release;
      idle_.notify_all();
    }
  }
  if (release) {
    releaseCallback();
  }
}

void ObservationToken::State::end() {
  std::unique_lock lock(mutex_);
  if (!active_) {
    return;
  }
  active_ = false;
  lock.unlock();
  detach();
  lock.lock();
  // From inside one of its own callbacks the observation cannot wait for itself; the callback that is
  // running drops the observer when it returns.
  bool insideOwnCallback =
      std::find(running_.begin(), running_.end(), std::this_thread::get_id()) != running_.end();
  if (!insideOwnCallback) {
    idle_.wait(lock, [this] { return running_.empty(); });
  }
  bool release = running_.empty() && !released_;
  released_ = released_ || release;
  lock.unlock();
  if (release) {
    releaseCallback();
  }
}

bool ObservationToken::State::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

// Object

Object::Object() = default;

Object::~Object() = default;

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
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
