#pragma once
// What the control-bar tests share: a player context of their own over a scripted player whose media-info
// generator answers when the test says (from a thread of its own, as the decoder queue would), entries,
// messages handed to monitors, and a main queue the test drains.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/URL.h"

namespace controltest {

// Generation requests wait until answer(); the answer comes from another thread.
class HeldGenerator : public ZNPMediaInfoGenerator {
 public:
  using ZNPMediaInfoGenerator::ZNPMediaInfoGenerator;
  void generateMediaInfoWithCompletionHandler(const MediaInfoHandler& handler) override {
    std::lock_guard lock(mutex_);
    waiting_.push_back(handler);
  }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
  }
  // Answers every waiting request on a new thread and waits for it; answers with the thread's id.
  std::thread::id answer(const pal::Dictionary& attributes) {
    std::vector<MediaInfoHandler> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers.swap(waiting_);
    }
    std::thread::id answering;
    std::thread([&] {
      answering = std::this_thread::get_id();
      for (const auto& handler : handlers) {
        handler(attributes, nullptr);
      }
    }).join();
    return answering;
  }
  // Lets go of the requests that were never answered. A caller's completion may hold its generator until
  // the answer comes (a real generator always answers once); a held one that never answers would keep both.
  void dropWaiting() {
    std::vector<MediaInfoHandler> handlers;
    std::lock_guard lock(mutex_);
    handlers.swap(waiting_);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<MediaInfoHandler> waiting_;
};

class GeneratorPlayer : public platformtest::ScriptedPlayer {
 public:
  ~GeneratorPlayer() override {
    for (const auto& weak : made_) {
      if (auto generator = weak.lock()) {
        generator->dropWaiting();
      }
    }
  }
  MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(const pal::Ref<ZNPMediaItem>&) const override {
    return [this](const pal::Ref<ZNPMediaItem>& media) {
      lastGenerator = std::make_shared<HeldGenerator>(media);
      made_.push_back(lastGenerator);
      return lastGenerator;
    };
  }
  mutable pal::Ref<HeldGenerator> lastGenerator;

 private:
  mutable std::vector<pal::Weak<HeldGenerator>> made_;
};

using platformtest::TestPlayerContext;

// A controller and manager over a GeneratorPlayer, and a context that answers them.
struct ControlStack {
  ControlStack() { context->manager = manager; }

  pal::Ref<GeneratorPlayer> player = std::make_shared<GeneratorPlayer>();
  pal::Ref<ZNPPlayerController> controller = ZNPPlayerController::controllerWithPlayer(player);
  pal::Ref<ZNPPlayerManager> manager = ZNPPlayerManager::managerWithPlayerController(controller);
  pal::Ref<TestPlayerContext> context = std::make_shared<TestPlayerContext>();
};

inline pal::Ref<ZNPPlayerItem> entryFor(const std::string& path) {
  return ZNPPlayerItem::playerItemWithMediaItem(
      ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(path, false)));
}

inline pal::Ref<ZNPPlayerActionMessage> actionMessage(const std::string& type, unsigned aspect) {
  return ZNPPlayerActionMessage::messageWithPlayerScheme("test", type, aspect);
}

inline pal::Ref<ZNPPlayerErrorMessage> errorMessage(std::optional<std::string> componentKey) {
  auto message = ZNPPlayerErrorMessage::messageWithError(pal::Error::make("test", 1));
  message->setComponentKey(std::move(componentKey));
  return message;
}

using platformtest::drainMainQueue;

// Forgets where a bar was dragged to (the preferences keep it across openings), so a case starts with the
// bar at its first-run place whatever an earlier case in the same process did.
inline void forgetStoredBarAnchor() {
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(), KVPPreferencePlayerControlViewOrigin);
}

}  // namespace controltest
