#pragma once
// pal::Object: the base of every object the system shares by reference. It gives a class name and a
// description, key-value coding (valueForKey) and key-value observing (observers per key with old and
// new values, delivered synchronously on the thread that changed the value).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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

using KeyValueObserver =
    std::function<void(Object& object, const std::string& key, const KeyValueChange& change)>;

// An observation that ends when the token is reset or destroyed. Ending it is safe from inside its own
// callback; from another thread it waits until a callback of this observation that is running has returned,
// so the observer is never called after the token is gone. (So whoever ends it from another thread must not
// hold a lock that the callback takes.) Key-value observing and NotificationCenter both hand out these.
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

// The part of one observation (of a key or of a notification) that its registry and its token share. The
// registry brackets each callback with a Running scope; end() stops new callbacks, takes the observation out
// of its registry and waits for callbacks running on other threads (never for one on the calling thread).
// No lock is held while a callback runs.
struct ObservationToken::State {
  State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  virtual ~State();

  // A callback in progress; false (and the callback must not run) once the observation has ended.
  class Running {
   public:
    explicit Running(State& state) : state_(state), entered_(state.enter()) {}
    ~Running() {
      if (entered_) {
        state_.leave();
      }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    explicit operator bool() const { return entered_; }

   private:
    State& state_;
    bool entered_;
  };

  void end();
  bool isActive() const;

 protected:
  // Takes the observation out of its registry (the registry may be gone already).
  virtual void detach() = 0;
  // Drops the callback and what it captured, once the observation has ended and no callback runs.
  virtual void releaseCallback() = 0;

 private:
  bool enter();
  void leave();

  // The lock, the wait for running callbacks and the threads running them, kept out of this widely
  // included header.
  struct Sync;
  std::unique_ptr<Sync> sync_;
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
  [[nodiscard]] ObservationToken addObserver(std::string_view key,
                                             unsigned options,
                                             KeyValueObserver observer);
  // A setter calls these around its change (or use changeValueForKey). Nested will/did pairs for one key
  // are allowed; old values are read at the outermost will, new values at the matching did, and the
  // outermost pair alone notifies. The observers told are those observing at the outermost will; changes
  // on different threads are tracked apart.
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
  struct KeyObservation;
  // Made on the first addObserver; objects nobody observes never pay for it.
  mutable std::once_flag observersOnce_;
  mutable std::shared_ptr<ObserverRegistry> observers_;
  mutable std::atomic<ObserverRegistry*> observersReady_{nullptr};
  ObserverRegistry& registry() const;
  ObserverRegistry* existingRegistry() const;
  // Forgets the pending change of an interrupted changeValueForKey without telling anyone.
  void abandonChangeForKey(std::string_view key);
};

// The demangled name of a C++ type, without a leading "class ".
std::string demangledTypeName(const std::type_info& type);

}  // namespace pal
