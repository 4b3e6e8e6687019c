#pragma once
// ZNPPlayerSignal: a readiness flag that the controller resets at every load.

#include <atomic>

#include "pal/foundation/Object.h"

class ZNPPlayerController;

class ZNPPlayerSignal : public pal::Object {
 public:
  ZNPPlayerSignal() = default;

  bool isReady() const { return ready_.load(); }
  void reset() { ready_.store(false); }

  pal::Ref<ZNPPlayerController> playerController() const { return playerController_.lock(); }
  // Set by the controller when it adds the signal.
  void setPlayerController(const pal::Ref<ZNPPlayerController>& controller) {
    playerController_ = controller;
  }

 protected:
  void setReady(bool ready) { ready_.store(ready); }

 private:
  std::atomic<bool> ready_{false};
  pal::Weak<ZNPPlayerController> playerController_;
};
