#pragma once
// A host event handler for tests: records every event it is given and lets a test wait (with a
// generous deadline) until the record satisfies a condition.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "outside/vxengine/MZPlayerInterfaces.h"

namespace vxtest {

struct RecordedEvent {
  std::int32_t id = 0;
  std::int32_t module = 0;
  std::int32_t major = 0;
  std::int32_t detail = 0;
  MZPlayer::StatusChangedValue status{};
  std::int64_t position = 0;  // Progress
  std::int64_t token = 0;     // subtitle Enabled
  MZPlayer::CaptureValue capture{};
  std::vector<std::uint8_t> pixels;  // copied from a capture
};

class EventRecorder : public MZPlayer::ICoreEventHandler {
 public:
  static constexpr auto kDeadline = std::chrono::seconds(20);

  MZC::HRESULT QueryInterface(const MZC::GUID& iid, void** out) override {
    if (!out)
      return MZC::MZ_E_POINTER;
    if (iid == MZC::MAC::IID_IUnknown || iid == MZPlayer::IID_ICoreEventHandler) {
      *out = this;
      AddRef();
      return MZC::MZ_OK;
    }
    return MZC::MZ_E_NOINTERFACE;
  }
  // The test owns the recorder; counting only checks that the engine pairs its references.
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override { return --refs_; }

  void HandleEvent(MZPlayer::ICoreEvent* event) override {
    RecordedEvent r;
    r.id = event->GetEventId();
    r.module = event->GetModule();
    r.major = event->GetMajorError();
    r.detail = event->GetDetailCode();
    if (r.id == MZPlayer::VORTA_PLAYER_EVENT_StatusChanged && !subtitle)
      event->GetValue(&r.status, sizeof r.status);
    if (r.id == MZPlayer::VORTA_PLAYER_EVENT_Progress && !subtitle)
      event->GetValue(&r.position, sizeof r.position);
    if (r.id == MZPlayer::SUBTITLE_EVENT_Enabled && subtitle)
      event->GetValue(&r.token, sizeof r.token);
    if (r.id == MZPlayer::VORTA_PLAYER_EVENT_Capture && !subtitle &&
        event->GetValue(&r.capture, sizeof r.capture) == MZC::MZ_OK && r.capture.image) {
      std::uint8_t* pixels = nullptr;
      std::int32_t stride = 0;
      std::int64_t bytes = 0;
      if (r.capture.image->GetImageData(&pixels, &stride, &bytes) == MZC::MZ_OK) {
        r.pixels.assign(pixels, pixels + bytes);
      }
      r.capture.image->FreeImageData();
      r.capture.image = nullptr;
    }
    {
      std::lock_guard lock(mutex_);
      events_.push_back(r);
    }
    changed_.notify_all();
    if (hook)
      hook(*event);
  }

  // Waits until pred(events) holds; false at the deadline.
  bool waitFor(const std::function<bool(const std::vector<RecordedEvent>&)>& pred) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return pred(events_); });
  }
  bool waitForStatus(std::int32_t status) {
    return waitFor([status](const auto& events) {
      for (const auto& e : events) {
        if (e.id == MZPlayer::VORTA_PLAYER_EVENT_StatusChanged && e.status.currentStatus == status)
          return true;
      }
      return false;
    });
  }
  bool waitForEvent(std::int32_t id) {
    return waitFor([id](const auto& events) {
      for (const auto& e : events) {
        if (e.id == id)
          return true;
      }
      return false;
    });
  }
  // A subtitle recorder: the subtitle of the token reported enabled.
  bool waitForEnabled(std::int64_t token) {
    return waitFor([token](const auto& events) {
      for (const auto& e : events) {
        if (e.id == MZPlayer::SUBTITLE_EVENT_Enabled && e.token == token)
          return true;
      }
      return false;
    });
  }
  std::vector<RecordedEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::int32_t> statuses() {
    std::vector<std::int32_t> out;
    for (const auto& e : events()) {
      if (e.id == MZPlayer::VORTA_PLAYER_EVENT_StatusChanged)
        out.push_back(e.status.currentStatus);
    }
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  // Runs on the engine's event thread after an event was recorded.
  std::function<void(MZPlayer::ICoreEvent&)> hook;
  bool subtitle = false;
  std::atomic<std::int32_t> refs_{1};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

}  // namespace vxtest
