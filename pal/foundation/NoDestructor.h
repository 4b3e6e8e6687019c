#pragma once
// NoDestructor<T>: storage for a process-wide object that is built on first use and never destroyed, so
// worker and timer threads that outlive static destruction at exit never touch a dead object.

#include <memory>
#include <new>
#include <utility>

namespace pal {

template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    std::construct_at(reinterpret_cast<T*>(storage_), std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return &get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace pal
