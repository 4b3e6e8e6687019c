#pragma once
// pal::Object: the base of every object the system shares by reference. It gives a class name and a
// description, key-value coding (valueForKey) and key-value observing (observers per key with old and
// new values, delivered synchronously on the thread that changed the value).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "pal/foundation/Value.h"

namespace pal {

template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using Weak = std::weak_ptr<T>;

class Object;

// Options of an observation (they combine as a bit mask).
enum KeyValueObservingOptions : unsigned {
  KeyValueObservingOptionNew = 0x01,
  KeyValueObservingOptionOld = 0x02,
  KeyValueObservingOptionInitial = 0x04,
  KeyValueObservingOptionPrior = 0x08,
};

// What an observer is told. oldValue and newValue are filled only when asked for in the options.
struct KeyValueChange {
  Value oldValue;
  Value newValue;
  bool isPrior = false;  // true for the notice sent before the change (Prior option)
};

using KeyValueObserver = std::function<void(Object& object, const std::string& key, const KeyValueChange& change)>;

// An observation that ends when the token is reset or destroyed. Ending it is safe from inside its own
// callback; from another thread it waits until a callback of this observation that is running has returned,
// so the observer is never called after the token is gone.
class ObservationToken {
 public:
  ObservationToken() = default;
  ObservationToken(ObservationToken&&) noexcept;
  ObservationToken& operator=(ObservationToken&&) noexcept;
  ObservationToken(const ObservationToken&) = delete;
  ObservationToken& operator=(const ObservationToken&) = delete;
  ~ObservationToken();

  void reset();
  bool isActive() const;

  struct State;  // shared with the observed object's registry
  explicit ObservationToken(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The class name as code names it ("ZNPVortaPlayer", "pal::Object").
  virtual std::string className() const;
  // "<ClassName: 0x...>" unless a class says more.
  virtual std::string description() const;

  // Key-value coding. Classes answer their declared keys; an unknown key answers null.
  virtual Value valueForKey(std::string_view key) const;
  // Answers false when the key is not settable on this class.
  virtual bool setValueForKey(const Value& value, std::string_view key);
  // Dotted paths: each part but the last must answer an object.
  Value valueForKeyPath(std::string_view keyPath) const;

  // Key-value observing.
  [[nodiscard]] ObservationToken addObserver(std::string_view key, unsigned options, KeyValueObserver observer);
  // A setter calls these around its change (or use changeValueForKey). Nested will/did pairs for one key
  // are allowed; old values are read at the outermost will, new values at the matching did.
  void willChangeValueForKey(std::string_view key);
  void didChangeValueForKey(std::string_view key);
  // will, then apply(), then did.
  void changeValueForKey(std::string_view key, const std::function<void()>& apply);
  bool hasObserversForKey(std::string_view key) const;

  template <class T>
  Ref<T> sharedFrom() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

 private:
  struct ObserverRegistry;
  std::unique_ptr<ObserverRegistry> observers_;
  mutable std::once_flag observersOnce_;
  ObserverRegistry& registry() const;
};

// The demangled name of a C++ type, without a leading "class ".
std::string demangledTypeName(const std::type_info& type);

}  // namespace pal
