#pragma once
// vxengine::ComObject: reference counting and QueryInterface for an object implementing one engine
// interface, on the engine's side and on the player's (event handlers, log sinks, callbacks). The object
// starts with one reference, its creator's, and deletes itself when the last one is released. A release
// without a matching reference is a programming error and stops the process.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "outside/vxengine/MZPlayerInterfaces.h"

namespace vxengine {

template <class I>
constexpr MZC::GUID iidOf();
template <>
constexpr MZC::GUID iidOf<MZPlayer::IVortaPlayer>() {
  return MZPlayer::IID_IVortaPlayer;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::IPlayerSettings>() {
  return MZPlayer::IID_IPlayerSettings;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::ISubtitle>() {
  return MZPlayer::IID_ISubtitle;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::IPlayerChangeFormat>() {
  return MZPlayer::IID_IPlayerChangeFormat;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::IPlayerChangeAudioSteam>() {
  return MZPlayer::IID_IPlayerChangeAudioSteam;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::ICoreEvent>() {
  return MZPlayer::IID_ICoreEvent;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::IMediaInfo>() {
  return MZPlayer::IID_IMediaInfo;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::IMediaInfoAttributes>() {
  return MZPlayer::IID_IMediaInfoAttributes;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::IAsyncResult>() {
  return MZPlayer::IID_IAsyncResult;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::IAsyncCallback>() {
  return MZPlayer::IID_IAsyncCallback;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::ICoreEventHandler>() {
  return MZPlayer::IID_ICoreEventHandler;
}
template <>
constexpr MZC::GUID iidOf<MZPlayer::ILogSink>() {
  return MZPlayer::IID_ILogSink;
}

template <class I>
class ComObject : public I {
 public:
  MZC::HRESULT QueryInterface(const MZC::GUID& iid, void** out) override {
    if (!out)
      return MZC::MZ_E_POINTER;
    if (iid == MZC::MAC::IID_IUnknown || iid == iidOf<I>()) {
      *out = static_cast<I*>(this);
      AddRef();
      return MZC::MZ_OK;
    }
    *out = nullptr;
    return MZC::MZ_E_NOINTERFACE;
  }
  std::uint32_t AddRef() override {
    return static_cast<std::uint32_t>(refs_.fetch_add(1, std::memory_order_relaxed) + 1);
  }
  std::uint32_t Release() override {
    const std::int64_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left < 0) {
      std::fputs("ComObject: released more often than referenced\n", stderr);
      std::abort();
    }
    if (left == 0)
      delete this;
    return static_cast<std::uint32_t>(left);
  }

 protected:
  ComObject() = default;
  ~ComObject() override = default;

 private:
  std::atomic<std::int64_t> refs_{1};
};

// A new object with one reference, owned by the caller.
template <class T, class... Args>
T* makeCom(Args&&... args) {
  return new T(std::forward<Args>(args)...);
}

}  // namespace vxengine
