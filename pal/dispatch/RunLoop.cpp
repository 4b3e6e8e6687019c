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

#include "pal/dispatch/TimerHeap.h"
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
  // Timers still waiting here can never fire once the loop's thread has ended: cancelling them lets go of
  // what their actions hold.
  ~Core() {
    for (const auto& entry : timers.takeAll()) {
      entry->cancel();
    }
    ::close(wakeFd);
  }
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

  // Waits for a signal or, when a timer waits in this loop, its deadline.
  void waitForSignal() {
    pollfd descriptor{wakeFd, POLLIN, 0};
    const std::optional<Clock::TimePoint> deadline = nextTimerDeadline();
    if (!deadline) {
      while (::poll(&descriptor, 1, -1) < 0 && errno == EINTR) {
      }
      return;
    }
    const Clock::Duration left = std::max(Clock::Duration::zero(), *deadline - Clock::system().now());
    const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                           static_cast<long>(left.count() % 1'000'000'000)};
    // An interruption ends the wait early; the loop then looks again, as after any wake-up.
    ::ppoll(&descriptor, 1, &timeout, nullptr);
  }

  // Timers on the system clock wait in the loop itself: the loop's own wait (or that of the outer loop
  // that drives it) ends at their deadline, and the block runs there with no thread in between.
  Clock::Timer addTimer(Clock::TimePoint deadline, Clock::Action action) {
    bool earliest;
    Clock::Timer timer;
    {
      std::lock_guard lock(mutex);
      timer = timers.add(deadline, std::move(action));
      const auto first = timers.earliest();
      earliest = first && first->deadline == deadline;
    }
    // A loop waiting on another thread looks at its deadline again; its own thread does before it waits.
    if (earliest && thread() != std::this_thread::get_id()) {
      signal();
    }
    return timer;
  }

  std::optional<Clock::TimePoint> nextTimerDeadline() {
    std::lock_guard lock(mutex);
    const auto first = timers.earliest();
    return first ? std::optional(first->deadline) : std::nullopt;
  }

  // The actions of the timers due at `now`; those they schedule wait for a later turn.
  std::vector<Clock::Action> takeDueTimers(Clock::TimePoint now) {
    std::vector<Clock::Action> due;
    std::lock_guard lock(mutex);
    while (const auto first = timers.earliest()) {
      if (first->deadline > now) {
        break;
      }
      timers.pop();
      if (Clock::Action action = first->take()) {
        due.push_back(std::move(action));
      }
    }
    return due;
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
  TimerHeap timers;  // of the system clock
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

// With state->mutex held. A manual clock fires its timers itself, as a test moves it; the system clock's
// wait in the loop that the timer belongs to.
void armTimer(const std::shared_ptr<TimerState>& state,
              const SharedBlock& block,
              Clock::TimePoint deadline,
              RunLoop::Core& loop) {
  state->deadline = deadline;
  Clock::Action fire = [state, block] { fireTimer(state, block); };
  state->clockTimer = state->clock->runsActionsOnAdvancingThread() ? state->clock->schedule(deadline, std::move(fire))
                                                                   : loop.addTimer(deadline, std::move(fire));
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

// Called by the loop when the deadline has passed, or by a manual clock on the thread advancing it.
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
      armTimer(state, block, Clock::nextTick(state->deadline, state->interval, state->clock->now()), *loop);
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
  return state_->valid && !state_->loop.expired();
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
  armTimer(state, std::make_shared<TimerBlock>(std::move(block)), state->clock->now() + delay, *core_);
  return Timer(state);
}

RunLoop::Timer RunLoop::scheduleRepeatingTimer(Clock::Duration interval, TimerBlock block) {
  auto state = std::make_shared<Timer::State>();
  state->loop = core_;
  state->clock = &Clock::current();
  state->interval = std::max(interval, Clock::kMinimumRepeatInterval);
  state->repeats = true;
  std::lock_guard lock(state->mutex);
  armTimer(state, std::make_shared<TimerBlock>(std::move(block)), state->clock->now() + state->interval, *core_);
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
  std::vector<Clock::Action> due = core_->takeDueTimers(Clock::system().now());
  for (Clock::Action& action : due) {
    action();
    action = nullptr;  // what it holds goes before the next one runs
  }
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
  if (batch > 0 || !due.empty() || !mayWait) {
    return batch > 0 || !due.empty();
  }

  reportActivity(Activity::BeforeWaiting);
  bool workArrived = false;
  {
    std::lock_guard lock(core_->mutex);
    workArrived = !core_->posted.empty() || core_->stopRequested;
    const auto first = core_->timers.earliest();
    workArrived = workArrived || (first && first->deadline <= Clock::system().now());
  }
  // Work posted (or a timer come due) between the notice and the wait makes the wait end at once; observers still see the loop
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

std::optional<Clock::TimePoint> RunLoop::nextTimerDeadline() const {
  return core_->nextTimerDeadline();
}

int RunLoop::wakeDescriptor() const {
  return core_->wakeFd;
}

bool RunLoop::isCurrentThread() const {
  return core_->thread() == std::this_thread::get_id();
}

}  // namespace pal
