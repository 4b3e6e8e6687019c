// A player shut down from inside its own event handler, whose last reference then goes on the event
// thread: that thread cannot join itself, yet the process does not end before it has torn the player
// down, even when the process exits at once.

#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "outside/vxengine/ComObject.h"
#include "outside/vxengine/tests/EngineTestSupport.h"
#include "pal/foundation/NoDestructor.h"

namespace vxtest {
namespace {

using namespace MZPlayer;

// Between the main thread and the event thread. Never destroyed: the event thread waits on it while
// the process exits.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool opened = false;          // Open has returned
  bool handlerEntered = false;  // the handler has shut the player down
  bool exitStarted = false;
};

Gate& gate() {
  static pal::NoDestructor<Gate> instance;
  return instance.get();
}

template <class Condition>
void waitFor(Condition condition) {
  std::unique_lock lock(gate().mutex);
  gate().changed.wait(lock, condition);
}

template <class Change>
void update(Change change) {
  std::lock_guard lock(gate().mutex);
  change(gate());
  gate().changed.notify_all();
}

// Holds the only reference to the player. On its first event it shuts the player down and lets go of
// it, then stays in the handler until the process has begun to exit. The player's teardown releases
// the handler after libmpv is destroyed, so the destructor's line shows that the teardown finished.
class ShutdownInHandler : public vxengine::ComObject<ICoreEventHandler> {
 public:
  explicit ShutdownInHandler(MZC::ComPtr<IVortaPlayer> player) : player_(std::move(player)) {}
  ~ShutdownInHandler() override {
    static constexpr char kLine[] = "player torn down\n";
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  }

  void HandleEvent(ICoreEvent*) override {
    waitFor([] { return gate().opened; });
    if (!player_)
      return;
    player_->Uninitialize();
    player_.reset();
    update([](Gate& g) { g.handlerEntered = true; });
    waitFor([] { return gate().exitStarted; });
  }

 private:
  MZC::ComPtr<IVortaPlayer> player_;
};

[[noreturn]] void shutDownInHandlerThenExit() {
  MZC::ComPtr<IVortaPlayer> player;
  if (startedEngine()->CreatePlayer(0, player.put()) != MZC::MZ_OK ||
      player->Initialize(nullptr, 0, 0) != MZC::MZ_OK)
    std::_Exit(2);
  IVortaPlayer* raw = player.get();
  auto handler = MZC::ComPtr<ICoreEventHandler>::adopt(new ShutdownInHandler(std::move(player)));
  raw->SetEventHandler(handler.get());
  handler.reset();  // the player holds the handler, the handler the player
  // Runs first at exit, before the engine's own teardown at exit.
  std::atexit([] { update([](Gate& g) { g.exitStarted = true; }); });
  raw->Open(TestMedia::openURL("/nonexistent/clip.mp4").c_str(), nullptr);
  update([](Gate& g) { g.opened = true; });
  waitFor([] { return gate().handlerEntered; });
  std::exit(0);
}

TEST(HandlerShutdownTest, TheEventThreadFinishesTearingDownBeforeTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no engine threads of other tests
  EXPECT_EXIT(shutDownInHandlerThenExit(), ::testing::ExitedWithCode(0), "player torn down");
}

}  // namespace
}  // namespace vxtest
