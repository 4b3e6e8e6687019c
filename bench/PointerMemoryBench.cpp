// Memory over a long session of pointer movement: the player scene in a headless window, on the program's
// own engine-bound player, with the pointer moving into the video and leaving the window again and again
// (each entry shows the controls with an alpha animation, each exit starts the fade after its grace).
// Time is a manual clock, half a second of it per round trip, so 10,000 round trips stand for about 80
// minutes of use. Prints the heap in use (bytes the allocator handed out), RSS and PSS after a warm-up and
// then every 2,000 round trips, the growth per 1,000 round trips, and what the torn-down scene left behind.
// Usage: bench_pointer_memory [round trips, default 10000]

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElementClasses.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainViewController.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/Event.h"
#include "pal/ui/Window.h"

namespace {

using namespace std::chrono_literals;

struct Memory {
  long long heapBytes = 0;
  long long rssKiB = -1;
  long long pssKiB = -1;
};

// "Rss:" and "Pss:" of /proc/self/smaps_rollup, in KiB.
std::optional<long long> rollupField(const std::string& name) {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string key;
  long long value = 0;
  std::string unit;
  while (rollup >> key) {
    if (key == name + ":") {
      rollup >> value >> unit;
      return value;
    }
    rollup.ignore(4096, '\n');
  }
  return std::nullopt;
}

Memory measure() {
  // Freed memory goes back to the system first, so RSS and PSS count what is still held.
  malloc_trim(0);
  Memory memory;
  memory.heapBytes = static_cast<long long>(mallinfo2().uordblks);
  memory.rssKiB = rollupField("Rss").value_or(-1);
  memory.pssKiB = rollupField("Pss").value_or(-1);
  return memory;
}

void drainMainQueue() {
  while (pal::RunLoop::main().runOnce()) {
  }
}

// Points to folders of its own, so the scene's preferences never touch the user's.
void useScratchHome() {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("bench-pointer-memory-" + std::to_string(getpid()));
  for (const char* sub : {"config", "data", "cache", "state"}) {
    std::filesystem::create_directories(home / sub);
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
  setenv("PLAYER_AUDIO_OUTPUT", "null", 1);
}

class Session {
 public:
  Session() {
    ZNPVortaPlayer::registerComponentClasses();
    KVPPlayerControlElementClasses::registerElementClasses();
    manager_ = ZNPPlayerManager::managerWithPlayerController(
        ZNPPlayerController::controllerWithPlayer(ZNPVortaPlayer::playerWithOutputObject(output_)));
    scene_ = KVPPlayerMainViewController::initWithPlayerManager(manager_);
    window_->setContentView(scene_->view());
    scene_->viewWillAppear();
    scene_->viewDidAppear();
    window_->makeKeyWindow();
    drainMainQueue();
  }
  ~Session() { pal::Cursor::setHiddenUntilMouseMoves(false); }

  // In over the video, out of the window, and the fade started by the exit left half way.
  void roundTrip() {
    send(pal::EventType::MouseMoved);
    advance(50ms);  // the show's alpha animation under way
    send(pal::EventType::MouseExited);
    advance(150ms);  // past the exit's grace: the fade begins
    advance(300ms);
    // The fade hides the pointer as it starts; a round trip that did not get there measured nothing.
    fades_ += pal::Cursor::isHiddenUntilMouseMoves() ? 1 : 0;
  }
  long long fades() const { return fades_; }

 private:
  void send(pal::EventType type) {
    eventTime_ += 0.01;
    window_->sendEvent(pal::Event::mouseEvent(type, kVideo, 0, eventTime_, 1));
  }
  void advance(pal::Clock::Duration by) {
    clock_.advance(by);
    drainMainQueue();
  }

  static constexpr pal::Point kVideo{490, 300};
  pal::ManualClock clock_;
  pal::Clock::Scope clockScope_{clock_};
  pal::Ref<ZNPPlayerView> output_ = std::make_shared<ZNPPlayerView>(pal::Rect{0, 0, 320, 240});
  pal::Ref<ZNPPlayerManager> manager_;
  pal::Ref<KVPPlayerMainViewController> scene_;
  pal::Ref<pal::Window> window_ = pal::Window::make(KVPPlayerMainViewController::kDefaultSize);
  double eventTime_ = 1;
  long long fades_ = 0;
};

void printRow(const char* label, long long trips, const Memory& m) {
  std::printf("%-22s %8lld %14lld %10lld %10lld\n", label, trips, m.heapBytes, m.rssKiB, m.pssKiB);
}

}  // namespace

int main(int argc, char** argv) {
  long long trips = argc > 1 ? std::atoll(argv[1]) : 10000;
  if (trips <= 0) {
    trips = 10000;
  }
  constexpr long long kWarmUp = 200;
  constexpr long long kReportEvery = 2000;
  useScratchHome();
  std::printf("%-22s %8s %14s %10s %10s\n", "", "trips", "heap bytes", "RSS KiB", "PSS KiB");
  const Memory before = measure();
  printRow("before the scene", 0, before);
  Memory warm;
  {
    Session session;
    for (long long i = 0; i < kWarmUp; ++i) {
      session.roundTrip();
    }
    warm = measure();
    printRow("after the warm-up", 0, warm);
    Memory last = warm;
    for (long long done = 1; done <= trips; ++done) {
      session.roundTrip();
      if (done % kReportEvery == 0 || done == trips) {
        last = measure();
        printRow("", done, last);
      }
    }
    std::printf("round trips that started the fade: %lld of %lld\n", session.fades(), kWarmUp + trips);
    const double per1000 = 1000.0 / static_cast<double>(trips);
    std::printf("growth per 1,000 round trips: heap %.0f bytes, RSS %.0f KiB, PSS %.0f KiB\n",
                static_cast<double>(last.heapBytes - warm.heapBytes) * per1000,
                static_cast<double>(last.rssKiB - warm.rssKiB) * per1000,
                static_cast<double>(last.pssKiB - warm.pssKiB) * per1000);
  }
  drainMainQueue();
  const Memory after = measure();
  printRow("scene torn down", trips, after);
  std::printf(
      "heap still in use after the scene went, against before it (process-wide caches made on "
      "first use included): %lld bytes\n",
      after.heapBytes - before.heapBytes);
  return 0;
}
