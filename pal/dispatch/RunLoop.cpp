#include "pal/dispatch/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <vector>

#include "pal/foundation/Exception.h"
#include "pal/foundation/NoDestructor.h"

namespace pal {

namespace {

// Static initialisation runs on the thread that starts the process, which is the main thread.
std::atomic<std::thread::id> mainThreadId{std::this_thread::get_id()};

}  // namespace

struct RunLoop::Core {
  explicit Core(bool isMain) : isMain(isMain), owner(std::this_thread::get_id()) {
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
      throw std::system_error(errno, std::generic_category(), "eventfd");
    }
  }
  ~Core() { ::close(wakeFd); }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  std::thread::id thread() const { return isMain ? mainThreadId.load() : owner; }

  void post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex);
      posted.push_back(std::move(work));
    }
    signal();
  }

  void signal() const {
    std::uint64_t one = 1;
    // A full counter (never reached in practice) still leaves the descriptor readable, which is all we need.
    while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

  void clearSignal() const {
    std::uint64_t value;
    while (::read(wakeFd, &value, sizeof value) < 0 && errno == EINTR) {
    }
  }

  void waitForSignal() const {
    pollfd descriptor{wakeFd, POLLIN, 0};
    while (::poll(&descriptor, 1, -1) < 0 && errno == EINTR) {
    }
  }

  struct Observer {
    std::uint64_t id;
    std::shared_ptr<std::function<void(RunLoop::Activity)>> call;
  };

  const bool isMain;
  const std::thread::id owner;
  int wakeFd = -1;
  std::mutex mutex;
  std::deque<std::function<void()>> posted;
  std::vector<Observer> observers;
  std::uint64_t nextObserverId = 1;
  bool stopRequested = false;
};

struct RunLoop::Timer::State {
  std::weak_ptr<RunLoop::Core> loop;
  Clock* clock = nullptr;
  Clock::Duration interval{};
  bool repeats = false;

  std::mutex mutex;
  Clock::Timer clockTimer;
  Clock::TimePoint deadline{};
  bool valid = true;
  bool runPosted = false;  // a firing waits in the loop; later firings merge into it
};

namespace {

using TimerState = RunLoop::Timer::State;
// The block travels with the timer's pending firing (the clock's action, then the run posted to the loop),
// never in the state that the handles share: once the timer can no longer fire (a one-shot has fired, it
// was cancelled, its loop's thread ended or its clock went) nothing holds the block any more, so neither
// does anything hold what the block captured. A block that holds the owner of its own handle (an
// animation kept alive by its end timer) is then no reference cycle.
using SharedBlock = std::shared_ptr<RunLoop::TimerBlock>;

void fireTimer(const std::shared_ptr<TimerState>& state, const SharedBlock& block);

// With state->mutex held.
void armTimer(const std::shared_ptr<TimerState>& state, const SharedBlock& block, Clock::TimePoint deadline) {
  state->deadline = deadline;
  state->clockTimer = state->clock->schedule(deadline, [state, block] { fireTimer(state, block); });
}

void runTimerBlock(const std::shared_ptr<TimerState>& state, const SharedBlock& block) {
  {
    std::lock_guard lock(state->mutex);
    state->runPosted = false;
    if (!state->valid) {
      return;
    }
    if (!state->repeats) {
      state->valid = false;
    }
  }
  RunLoop::Timer handle(state);
  (*block)(handle);
}

// Called by the clock (its timer thread, or the thread advancing a manual clock).
void fireTimer(const std::shared_ptr<TimerState>& state, const SharedBlock& block) {
  auto loop = state->loop.lock();
  bool runHere = false;
  {
    std::lock_guard lock(state->mutex);
    if (!state->valid) {
      return;
    }
    if (!loop) {
      state->valid = false;  // the loop's thread has ended
      return;
    }
    if (state->repeats) {
      armTimer(state, block, Clock::nextTick(state->deadline, state->interval, state->clock->now()));
    }
    runHere = loop->thread() == std::this_thread::get_id();
    if (!runHere) {
      if (state->runPosted) {
        return;
      }
      state->runPosted = true;
    }
  }
  if (runHere) {
    runTimerBlock(state, block);
  } else {
    loop->post([state, block] { runTimerBlock(state, block); });
  }
}

}  // namespace

void RunLoop::Timer::cancel() {
  if (!state_) {
    return;
  }
  Clock::Timer pending;
  {
    std::lock_guard lock(state_->mutex);
    state_->valid = false;
    pending = std::move(state_->clockTimer);
  }
  pending.cancel();
}

bool RunLoop::Timer::isValid() const {
  if (!state_) {
    return false;
  }
  std::lock_guard lock(state_->mutex);
  return state_->valid;
}

RunLoop::ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}

RunLoop::ObserverToken& RunLoop::ObserverToken::operator=(ObserverToken&& other) noexcept {
  if (this != &other) {
    reset();
    core_ = std::move(other.core_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

RunLoop::ObserverToken::~ObserverToken() {
  reset();
}

void RunLoop::ObserverToken::reset() {
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    std::erase_if(core->observers, [&](const Core::Observer& o) { return o.id == id_; });
  }
  core_.reset();
  id_ = 0;
}

RunLoop::RunLoop(std::shared_ptr<Core> core) : core_(std::move(core)) {}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
  static NoDestructor<RunLoop> loop(std::make_shared<Core>(true));
  return loop.get();
}

RunLoop& RunLoop::current() {
  if (isMainThread()) {
    return main();
  }
  thread_local std::unique_ptr<RunLoop> loop;
  if (!loop) {
    loop = std::make_unique<RunLoop>(std::make_shared<Core>(false));
  }
  return *loop;
}

void RunLoop::setMainThread() {
  mainThreadId.store(std::this_thread::get_id());
}

bool RunLoop::isMainThread() {
  return mainThreadId.load() == std::this_thread::get_id();
}

void RunLoop::perform(std::function<void()> work) {
  core_->post(std::move(work));
}

RunLoop::Timer RunLoop::scheduleTimer(Clock::Duration delay, TimerBlock block) {
  auto state = std::make_shared<Timer::State>();
  state->loop = core_;
  state->clock = &Clock::current();
  std::lock_guard lock(state->mutex);
  armTimer(state, std::make_shared<TimerBlock>(std::move(block)), state->clock->now() + delay);
  return Timer(state);
}

RunLoop::Timer RunLoop::scheduleRepeatingTimer(Clock::Duration interval, TimerBlock block) {
  auto state = std::make_shared<Timer::State>();
  state->loop = core_;
  state->clock = &Clock::current();
  state->interval = std::max(interval, Clock::kMinimumRepeatInterval);
  state->repeats = true;
  std::lock_guard lock(state->mutex);
  armTimer(state, std::make_shared<TimerBlock>(std::move(block)), state->clock->now() + state->interval);
  return Timer(state);
}

RunLoop::ObserverToken RunLoop::addBeforeWaitObserver(std::function<void()> observer) {
  return addActivityObserver([observer = std::move(observer)](Activity activity) {
    if (activity == Activity::BeforeWaiting) {
      observer();
    }
  });
}

RunLoop::ObserverToken RunLoop::addActivityObserver(std::function<void(Activity)> observer) {
  std::lock_guard lock(core_->mutex);
  std::uint64_t id = core_->nextObserverId++;
  core_->observers.push_back({id, std::make_shared<std::function<void(Activity)>>(std::move(observer))});
  return ObserverToken(core_, id);
}

void RunLoop::reportActivity(Activity activity) {
  std::vector<Core::Observer> observers;
  {
    std::lock_guard lock(core_->mutex);
    if (core_->observers.empty()) {
      return;
    }
    observers = core_->observers;
  }
  for (const auto& observer : observers) {
    // An observer removed by an earlier one in this round is not called any more.
    bool stillThere;
    {
      std::lock_guard lock(core_->mutex);
      stillThere = std::any_of(core_->observers.begin(), core_->observers.end(),
                               [&](const Core::Observer& o) { return o.id == observer.id; });
    }
    if (stillThere) {
      (*observer.call)(activity);
    }
  }
}

bool RunLoop::iterate(bool mayWait) {
  if (!isCurrentThread()) {
    throw InternalInconsistencyException("a run loop runs only on its own thread");
  }
  core_->clearSignal();
  reportActivity(Activity::BeforeTimers);
  reportActivity(Activity::BeforeSources);
  // Work posted while this batch runs waits for the next turn, so a block that re-posts itself cannot
  // keep the loop from waiting, observing or stopping.
  std::size_t batch;
  {
    std::lock_guard lock(core_->mutex);
    batch = core_->posted.size();
  }
  for (std::size_t i = 0; i < batch; ++i) {
    std::function<void()> work;
    {
      std::lock_guard lock(core_->mutex);
      work = std::move(core_->posted.front());
      core_->posted.pop_front();
    }
    work();
  }
  if (batch > 0 || !mayWait) {
    return batch > 0;
  }

  reportActivity(Activity::BeforeWaiting);
  bool workArrived = false;
  {
    std::lock_guard lock(core_->mutex);
    workArrived = !core_->posted.empty() || core_->stopRequested;
  }
  // Work posted between the notice and the wait makes the wait end at once; observers still see the loop
  // wake up, so one that pairs the two (the stall monitor: idle from before-waiting to after-waiting)
  // never takes the work that follows for idle time.
  if (!workArrived) {
    core_->waitForSignal();
  }
  reportActivity(Activity::AfterWaiting);
  return false;
}

void RunLoop::run() {
  runUntil([] { return false; });
}

bool RunLoop::runUntil(const std::function<bool()>& done) {
  {
    std::lock_guard lock(core_->mutex);
    core_->stopRequested = false;
  }
  reportActivity(Activity::Entry);
  struct ExitReport {
    RunLoop& loop;
    ~ExitReport() { loop.reportActivity(Activity::Exit); }
  } exitReport{*this};
  while (!done()) {
    {
      std::lock_guard lock(core_->mutex);
      if (core_->stopRequested) {
        core_->stopRequested = false;
        return false;
      }
    }
    iterate(true);
  }
  return true;
}

bool RunLoop::runUntil(Clock::TimePoint deadline) {
  auto reached = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<Core> weakCore = core_;
  Clock::Timer timer = Clock::current().schedule(deadline, [reached, weakCore] {
    reached->store(true);
    if (auto core = weakCore.lock()) {
      core->signal();
    }
  });
  bool reachedDeadline = runUntil([&] { return reached->load(); });
  timer.cancel();
  return reachedDeadline;
}

bool RunLoop::runOnce() {
  return iterate(false);
}

void RunLoop::stop() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stopRequested = true;
  }
  core_->signal();
}

void RunLoop::wakeUp() {
  core_->signal();
}

int RunLoop::wakeDescriptor() const {
  return core_->wakeFd;
}

bool RunLoop::isCurrentThread() const {
  return core_->thread() == std::this_thread::get_id();
}

}  // namespace pal
