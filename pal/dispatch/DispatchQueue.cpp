/*
 * Runs blocks in the order and with the exclusion that each kind of queue promises. On main,
 * serial and concurrent queues an item waits in pending_ until pump() finds that it may start; a
 * serial or concurrent queue then passes a wrapper to its target, and so on down to the worker
 * pool or the main run loop. When work ends, the queue pumps again. A sync sends a handoff along
 * the same path, so the caller runs its block while the queue's turn is held. No queue's mutex_ is
 * held while a block runs.
 */
#include "pal/dispatch/DispatchQueue.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <utility>

#include "pal/dispatch/RunLoop.h"
#include "pal/dispatch/WorkerPool.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/NoDestructor.h"

namespace pal {

namespace {

// Marks the calling thread as running work of a queue for the scope's lifetime. The scopes of a thread form a
// list from the innermost out, threaded through the scopes themselves: the thread's head is a plain pointer,
// valid even while the process exits (a preference space flushing its saves from a static destructor runs
// sync after the main thread's thread-local objects have been destroyed).
class ActiveScope {
 public:
  // Scopes must end on the same thread in the reverse order of their making, since each one
  // restores the head that it found.
  explicit ActiveScope(const DispatchQueue* queue) : queue_(queue), outer_(innermost) { innermost = this; }
  ~ActiveScope() { innermost = outer_; }
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;

  // The queues whose work the calling thread is running, innermost first, until `visit` answers true.
  template <class Visit>
  static bool anyFromInnermost(Visit visit) {
    for (const ActiveScope* scope = innermost; scope; scope = scope->outer_) {
      if (visit(scope->queue_)) {
        return true;
      }
    }
    return false;
  }
  static const DispatchQueue* innermostQueue() { return innermost ? innermost->queue_ : nullptr; }

 private:
  static thread_local const ActiveScope* innermost;
  const DispatchQueue* const queue_;
  const ActiveScope* const outer_;
};

thread_local const ActiveScope* ActiveScope::innermost = nullptr;

bool isActive(const DispatchQueue* queue) {
  return ActiveScope::anyFromInnermost([queue](const DispatchQueue* active) { return active == queue; });
}

// Runs `action` when the scope ends, however it ends.
template <class F>
class OnExit {
 public:
  explicit OnExit(F action) : action_(std::move(action)) {}
  ~OnExit() { action_(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  F action_;
};

}  // namespace

// The meeting point of a sync caller and the thread that reached the caller's turn in the queue: that thread
// grants the turn and holds the queue's place until the caller has run its block.
struct DispatchQueue::SyncHandoff {
  std::mutex mutex;
  std::condition_variable changed;
  // Both flags stay set once set, so a grant or a finish that comes before the other side starts
  // waiting is not lost.
  bool granted = false;
  bool finished = false;

  void grantAndWait() {
    std::unique_lock lock(mutex);
    granted = true;
    changed.notify_all();
    changed.wait(lock, [this] { return finished; });
  }
  void waitForGrant() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return granted; });
  }
  void finish() {
    std::lock_guard lock(mutex);
    finished = true;
    changed.notify_all();
  }
};

DispatchQueue::DispatchQueue(PrivateTag,
                             Kind kind,
                             std::string label,
                             QualityOfService qos,
                             Ref<DispatchQueue> target)
    : kind_(kind), label_(std::move(label)), qos_(qos), target_(std::move(target)) {}

DispatchQueue::~DispatchQueue() = default;

Ref<DispatchQueue> DispatchQueue::main() {
  static NoDestructor<Ref<DispatchQueue>> queue(std::make_shared<DispatchQueue>(
      PrivateTag(), Kind::Main, "pal.main", QualityOfService::UserInteractive, nullptr));
  return queue.get();
}

Ref<DispatchQueue> DispatchQueue::global(QualityOfService qos) {
  static NoDestructor<std::array<Ref<DispatchQueue>, kQualityOfServiceClassCount>> queues([] {
    std::array<Ref<DispatchQueue>, kQualityOfServiceClassCount> made;
    const std::pair<QualityOfService, const char*> classes[] = {
        {QualityOfService::UserInteractive, "pal.global.user-interactive"},
        {QualityOfService::UserInitiated, "pal.global.user-initiated"},
        {QualityOfService::Default, "pal.global.default"},
        {QualityOfService::Utility, "pal.global.utility"},
        {QualityOfService::Background, "pal.global.background"},
    };
    for (const auto& [cls, label] : classes) {
      made[qualityOfServiceRank(cls)] =
          std::make_shared<DispatchQueue>(PrivateTag(), Kind::Global, label, cls, nullptr);
    }
    return made;
  }());
  return queues.get()[qualityOfServiceRank(qos)];
}

Ref<DispatchQueue> DispatchQueue::makeSerial(std::string label, Ref<DispatchQueue> target) {
  return makeSerial(std::move(label), QualityOfService::Default, std::move(target));
}

Ref<DispatchQueue> DispatchQueue::makeSerial(std::string label,
                                             QualityOfService qos,
                                             Ref<DispatchQueue> target) {
  return std::make_shared<DispatchQueue>(PrivateTag(), Kind::Serial, std::move(label), qos,
                                         target ? std::move(target) : global(qos));
}

Ref<DispatchQueue> DispatchQueue::makeConcurrent(std::string label, Ref<DispatchQueue> target) {
  return makeConcurrent(std::move(label), QualityOfService::Default, std::move(target));
}

Ref<DispatchQueue> DispatchQueue::makeConcurrent(std::string label,
                                                 QualityOfService qos,
                                                 Ref<DispatchQueue> target) {
  return std::make_shared<DispatchQueue>(PrivateTag(), Kind::Concurrent, std::move(label), qos,
                                         target ? std::move(target) : global(qos));
}

Ref<DispatchQueue> DispatchQueue::current() {
  const DispatchQueue* queue = ActiveScope::innermostQueue();
  return queue ? const_cast<DispatchQueue*>(queue)->self() : nullptr;
}

std::shared_ptr<void> DispatchQueue::getSpecific(const void* key) {
  std::shared_ptr<void> value;
  // A value on the queue itself hides one on its target, because the target's scope lies outside
  // the queue's own.
  ActiveScope::anyFromInnermost([&](const DispatchQueue* queue) {
    std::lock_guard lock(queue->mutex_);
    auto found = queue->specifics_.find(key);
    if (found == queue->specifics_.end()) {
      return false;
    }
    value = found->second;
    return true;
  });
  return value;
}

void DispatchQueue::setSpecific(const void* key, std::shared_ptr<void> value) {
  std::lock_guard lock(mutex_);
  if (value) {
    specifics_[key] = std::move(value);
  } else {
    specifics_.erase(key);
  }
}

bool DispatchQueue::isCurrent() const {
  return isActive(this);
}

Ref<DispatchQueue> DispatchQueue::target() const {
  std::lock_guard lock(mutex_);
  return target_;
}

void DispatchQueue::setTarget(Ref<DispatchQueue> target) {
  if (kind_ == Kind::Main || kind_ == Kind::Global) {
    throw InvalidArgumentException("the target of queue '" + label_ + "' cannot be changed");
  }
  if (!target) {
    target = global(qos_);
  }
  // The chain begins with the target itself, so a queue aimed at itself is refused as well as a
  // longer loop. On a loop, chain() would never end.
  for (auto queue : target->chain()) {
    if (queue.get() == this) {
      throw InvalidArgumentException("targeting '" + target->label() + "' would make queue '" + label_ +
                                     "' run through itself");
    }
  }
  std::lock_guard lock(mutex_);
  target_ = std::move(target);
}

// Lists this queue, then its target, and so on until target() is null, as it is for main and
// global queues. It locks one queue at a time, and the references keep the listed queues alive if
// one is retargeted meanwhile.
std::vector<Ref<DispatchQueue>> DispatchQueue::chain() {
  std::vector<Ref<DispatchQueue>> queues{self()};
  while (auto next = queues.back()->target()) {
    queues.push_back(std::move(next));
  }
  return queues;
}

void DispatchQueue::async(Block block) {
  enqueue(Item{std::move(block), false, nullptr});
}

void DispatchQueue::barrierAsync(Block block) {
  enqueue(Item{std::move(block), true, nullptr});
}

void DispatchQueue::sync(const Block& block) {
  syncImpl(block, false);
}

void DispatchQueue::barrierSync(const Block& block) {
  syncImpl(block, true);
}

// Walks the whole chain, since a sync needs a turn on this queue and on the queues below it.
bool DispatchQueue::syncWouldDeadlock(bool barrier) {
  for (const auto& queue : chain()) {
    switch (queue->kind_) {
      case Kind::Main:
        // Only the main thread drains the main queue; it cannot also wait for it.
        if (RunLoop::isMainThread()) {
          return true;
        }
        break;
      case Kind::Serial:
        if (isActive(queue.get())) {
          return true;
        }
        break;
      case Kind::Concurrent:
        if (isActive(queue.get())) {
          // The caller's own item is earlier work: a barrier (ours, running or waiting) waits for it.
          if (barrier && queue.get() == this) {
            return true;
          }
          // A plain item would line up behind the barrier, while the barrier waits for the
          // caller's item to end: with running_ at 1 for the caller and a barrier pending, neither
          // could move. If the caller is itself the barrier, nothing else starts until it ends.
          std::lock_guard lock(queue->mutex_);
          if (queue->barrierRunning_ || std::any_of(queue->pending_.begin(), queue->pending_.end(),
                                                    [](const Item& i) { return i.barrier; })) {
            return true;
          }
        }
        break;
      case Kind::Global:
        break;
    }
  }
  return false;
}

void DispatchQueue::syncImpl(const Block& block, bool barrier) {
  if (syncWouldDeadlock(barrier)) {
    throw InternalInconsistencyException("sync to queue '" + label_ +
                                         "' from work that the queue is waiting for would deadlock");
  }
  // A global queue keeps no order between its items, so there is no turn to wait for and the block
  // runs right here.
  if (kind_ == Kind::Global) {
    ActiveScope scope(this);
    block();
    return;
  }
  auto handoff = std::make_shared<SyncHandoff>();
  enqueue(Item{nullptr, barrier, handoff});
  handoff->waitForGrant();
  // Declared before the scopes, so it runs after they are gone, and also when block() throws;
  // without it the granting thread would wait forever.
  OnExit release([&] { handoff->finish(); });
  // While the block runs the caller is, for every purpose, on this queue and on the queues it targets.
  auto queues = chain();
  std::vector<std::unique_ptr<ActiveScope>> scopes;
  // Goes from the last target up to this queue, so that this queue ends up innermost, as when the
  // queues drain normally.
  for (auto it = queues.rbegin(); it != queues.rend(); ++it) {
    scopes.push_back(std::make_unique<ActiveScope>(it->get()));
  }
  // Pops from the back to undo the scopes innermost first; a vector's own destructor does not
  // promise that order.
  OnExit leave([&] {
    while (!scopes.empty()) {
      scopes.pop_back();
    }
  });
  block();
}

void DispatchQueue::asyncAfter(Clock::Duration delay, Block block) {
  asyncAfter(DispatchTime::after(delay), std::move(block));
}

void DispatchQueue::asyncAfter(DispatchTime when, Block block) {
  if (when.isForever()) {
    return;  // never comes
  }
  Clock& clock = Clock::current();
  bool finishNow = clock.runsActionsOnAdvancingThread();
  // The action holds a strong reference to the queue, so dropping the last outside reference does
  // not lose the delayed block.
  clock.schedule(when.point(), [queue = self(), block = std::move(block), finishNow]() mutable {
    queue->deliverTimedBlock(std::move(block), finishNow);
  });
}

void DispatchQueue::deliverTimedBlock(Block block, bool finishNow) {
  if (!finishNow) {
    async(std::move(block));
    return;
  }
  auto queues = chain();
  // With a suspended queue anywhere in the chain, the sync below would wait for a resume() that
  // this very thread may be the one to give.
  bool suspended = std::any_of(queues.begin(), queues.end(), [](const Ref<DispatchQueue>& q) {
    std::lock_guard lock(q->mutex_);
    return q->suspendCount_ > 0;
  });
  if (suspended) {
    async(std::move(block));
    return;
  }
  if (queues.back()->kind_ == Kind::Main) {
    auto mainQueue = queues.back();
    if (!RunLoop::isMainThread() || isActive(mainQueue.get())) {
      async(std::move(block));
      return;
    }
    // On the main thread, outside main-queue work: run the main queue up to and including this block.
    auto ran = std::make_shared<bool>(false);
    async([block = std::move(block), ran] {
      block();
      *ran = true;
    });
    // The block went through this queue like other work, so it keeps its place: with two items
    // ahead of it on the main queue, the loop runs those two and then the block. The loop also
    // stops when the main queue is empty or suspended.
    while (!*ran && runOneMainQueueItem()) {
    }
    return;
  }
  // The block is queued when the advancing thread is inside work that the chain waits for;
  // otherwise sync() returns after the block has run.
  if (syncWouldDeadlock(false)) {
    async(std::move(block));
    return;
  }
  sync(block);
}

void DispatchQueue::suspend() {
  if (kind_ == Kind::Global) {
    return;
  }
  std::lock_guard lock(mutex_);
  ++suspendCount_;
}

void DispatchQueue::resume() {
  if (kind_ == Kind::Global) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (suspendCount_ == 0) {
      throw InternalInconsistencyException("queue '" + label_ + "' resumed more often than it was suspended");
    }
    --suspendCount_;
  }
  // Called without the lock, as pump() takes mutex_ itself. After two suspends, the first resume
  // leaves the count at 1 and the pump starts nothing.
  pump();
}

void DispatchQueue::enqueue(Item item) {
  // Global queues bypass pending_, suspension and barriers: each item goes straight to the pool.
  if (kind_ == Kind::Global) {
    WorkerPool::shared().submit(qos_, [queue = self(), item = std::move(item)]() mutable {
      ActiveScope scope(queue.get());
      runItem(item);
    });
    return;
  }
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(item));
  }
  pump();
}

void DispatchQueue::pump() {
  if (kind_ == Kind::Concurrent) {
    pumpConcurrent();
  } else if (kind_ != Kind::Global) {
    pumpSerial();
  }
}

void DispatchQueue::pumpSerial() {
  Ref<DispatchQueue> target;
  {
    std::lock_guard lock(mutex_);
    // scheduled_ allows one outstanding drain at a time, which is what makes the queue serial.
    // Items that arrive meanwhile are picked up when that drain pumps again at its end, and
    // resume() pumps after a suspension.
    if (scheduled_ || suspendCount_ > 0 || pending_.empty()) {
      return;
    }
    scheduled_ = true;
    target = target_;
  }
  if (kind_ == Kind::Main) {
    RunLoop::main().perform([queue = self()] { queue->drainMain(); });
  } else {
    target->enqueue(Item{[queue = self()] { queue->drainSerial(); }, false, nullptr});
  }
}

// One item per turn: a serial queue then goes to the back of its target, so serial queues sharing a target
// take turns and each keeps its own order.
void DispatchQueue::drainSerial() {
  Item item;
  {
    std::lock_guard lock(mutex_);
    // A suspension may have come after the drain was scheduled. Clearing scheduled_ lets a later
    // async() or resume() schedule a fresh one.
    if (suspendCount_ > 0 || pending_.empty()) {
      scheduled_ = false;
      return;
    }
    item = std::move(pending_.front());
    pending_.pop_front();
  }
  // Runs after the scope below has ended, even if the item throws. If A holds a1 and a2 and B
  // holds b1 on one serial target, A's next drain lines up behind B's and the order is a1, b1, a2.
  OnExit next([this] {
    {
      std::lock_guard lock(mutex_);
      scheduled_ = false;
    }
    pump();
  });
  ActiveScope scope(this);
  runItem(item);
}

// The main queue runs, at each turn of the main run loop, the work it held when the turn began.
void DispatchQueue::drainMain() {
  std::size_t batch;
  {
    std::lock_guard lock(mutex_);
    // Fixing the count here keeps blocks that submit more main-queue work from holding up the run
    // loop: with 3 pending and one more added by the second, the fourth waits for the next turn.
    batch = pending_.size();
  }
  OnExit next([this] {
    {
      std::lock_guard lock(mutex_);
      scheduled_ = false;
    }
    pump();
  });
  for (std::size_t i = 0; i < batch && runOneMainQueueItem(); ++i) {
  }
}

// Serves both drainMain() and timed delivery. The latter may take items ahead of a drain that is
// already scheduled, which then finds fewer items or none; scheduled_ is left alone for that drain
// to clear.
bool DispatchQueue::runOneMainQueueItem() {
  auto queue = main();
  Item item;
  {
    std::lock_guard lock(queue->mutex_);
    if (queue->suspendCount_ > 0 || queue->pending_.empty()) {
      return false;
    }
    item = std::move(queue->pending_.front());
    queue->pending_.pop_front();
  }
  ActiveScope scope(queue.get());
  runItem(item);
  return true;
}

void DispatchQueue::pumpConcurrent() {
  std::vector<Item> starting;
  Ref<DispatchQueue> target;
  {
    std::lock_guard lock(mutex_);
    // Starts plain items until a barrier comes up. With a, b, barrier X and c pending, a and b
    // start and running_ becomes 2; X starts when both have finished, and c when X has.
    while (suspendCount_ == 0 && !barrierRunning_ && !pending_.empty()) {
      Item& front = pending_.front();
      if (front.barrier) {
        if (running_ > 0) {
          break;
        }
        barrierRunning_ = true;
        starting.push_back(std::move(front));
        pending_.pop_front();
        break;
      }
      ++running_;
      starting.push_back(std::move(front));
      pending_.pop_front();
    }
    target = target_;
  }
  for (auto& item : starting) {
    // Passed on as a plain item: the barrier holds on this queue alone and does not stop other
    // work of the target.
    target->enqueue(Item{[queue = self(), item = std::move(item)]() mutable {
                           bool barrier = item.barrier;
                           OnExit finish([&] { queue->finishConcurrent(barrier); });
                           ActiveScope scope(queue.get());
                           runItem(item);
                         },
                         false, nullptr});
  }
}

void DispatchQueue::finishConcurrent(bool barrier) {
  {
    std::lock_guard lock(mutex_);
    if (barrier) {
      barrierRunning_ = false;
    } else {
      --running_;
    }
  }
  // Lets a waiting barrier start once running_ is down to 0, or the work held behind a barrier
  // once that has ended.
  pump();
}

void DispatchQueue::runItem(Item& item) {
  if (item.handoff) {
    item.handoff->grantAndWait();
  } else {
    item.block();
  }
}

std::string DispatchQueue::description() const {
  return Object::description() + " (" + label_ + ")";
}

}  // namespace pal
