#pragma once
// pal::gtk::GObjectPtr: owns one reference to a GObject and drops it when it goes away.

#include <glib-object.h>

#include <utility>

namespace pal::gtk {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a floating one is sunk first).
  static GObjectPtr adopt(T* object) {
    GObjectPtr ptr;
    ptr.object_ = object;
    if (object && g_object_is_floating(object)) {
      g_object_ref_sink(object);
    }
    return ptr;
  }
  // Adds a reference of its own.
  static GObjectPtr retain(T* object) {
    GObjectPtr ptr;
    ptr.object_ = object ? static_cast<T*>(g_object_ref(object)) : nullptr;
    return ptr;
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { reset(); }

  void reset() {
    if (object_) {
      g_object_unref(std::exchange(object_, nullptr));
    }
  }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace pal::gtk
