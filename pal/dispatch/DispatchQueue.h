#pragma once
// pal::DispatchQueue: queues of work. The main queue runs on the main thread's run loop; global queues run on
// the worker pool; serial and concurrent queues run their work through a target queue (a global queue unless
// one is given), so that many serial queues aimed at one serial target run one item at a time.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pal/dispatch/Clock.h"
#include "pal/dispatch/DispatchTime.h"
#include "pal/dispatch/QualityOfService.h"
#include "pal/foundation/Object.h"

namespace pal {

class DispatchQueue : public Object {
 public:
  using Block = std::function<void()>;
  enum class Kind { Main, Global, Serial, Concurrent };

  static Ref<DispatchQueue> main();
  static Ref<DispatchQueue> global(QualityOfService qos = QualityOfService::Default);
  // Without a target the queue runs on the global queue of its class.
  static Ref<DispatchQueue> makeSerial(std::string label, Ref<DispatchQueue> target = nullptr);
  static Ref<DispatchQueue> makeSerial(std::string label,
                                       QualityOfService qos,
                                       Ref<DispatchQueue> target = nullptr);
  static Ref<DispatchQueue> makeConcurrent(std::string label, Ref<DispatchQueue> target = nullptr);
  static Ref<DispatchQueue> makeConcurrent(std::string label,
                                           QualityOfService qos,
                                           Ref<DispatchQueue> target = nullptr);

  // The queue whose work the calling thread is running (the innermost one), or null.
  static Ref<DispatchQueue> current();
  // The value for `key` of the current queue, or of the nearest queue it targets that has one.
  static std::shared_ptr<void> getSpecific(const void* key);

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  DispatchQueue(PrivateTag, Kind kind, std::string label, QualityOfService qos, Ref<DispatchQueue> target);
  ~DispatchQueue() override;

  const std::string& label() const { return label_; }
  QualityOfService qos() const { return qos_; }
  Kind kind() const { return kind_; }
  bool isSerial() const { return kind_ == Kind::Main || kind_ == Kind::Serial; }
  // Null for the main and the global queues.
  Ref<DispatchQueue> target() const;
  // Later work runs through the new target (null: the global queue of this queue's class). Main and global
  // queues cannot be retargeted and a target chain may not loop; both throw InvalidArgumentException.
  void setTarget(Ref<DispatchQueue> target);

  void async(Block block);
  // Runs `block` on the calling thread once the work submitted before it has finished, and (serial queue)
  // with nothing else of the queue running. Waiting on a queue that only the caller could let go on (the
  // queue it is running, a serial queue of its target chain, the main queue from the main thread) would
  // never end: that throws InternalInconsistencyException instead.
  void sync(const Block& block);
  // On a concurrent queue the barrier starts when all earlier work has ended and runs alone; on other
  // queues it is plain async/sync.
  void barrierAsync(Block block);
  void barrierSync(const Block& block);
  // The deadline is on the current clock. Under a manual clock the block has run when advance() returns,
  // unless the queue is suspended or the advancing thread is running this queue's chain (then it is queued).
  void asyncAfter(Clock::Duration delay, Block block);
  void asyncAfter(DispatchTime when, Block block);

  // Suspension stops new work from starting (work already running finishes). Counts nest; resuming a queue
  // that is not suspended throws InternalInconsistencyException. Global queues ignore both.
  void suspend();
  void resume();

  bool isCurrent() const;
  void setSpecific(const void* key, std::shared_ptr<void> value);

  std::string description() const override;

  // For timer sources: deliver a block that a clock timer fired. Under a manual clock (`finishNow`) the
  // block runs before this returns where that cannot deadlock; otherwise it is queued.
  void deliverTimedBlock(Block block, bool finishNow);

 private:
  struct SyncHandoff;
  struct Item {
    Block block;
    bool barrier = false;
    std::shared_ptr<SyncHandoff> handoff;  // set for a sync: the caller runs the block
  };

  Ref<DispatchQueue> self() { return sharedFrom<DispatchQueue>(); }
  std::vector<Ref<DispatchQueue>> chain();
  bool syncWouldDeadlock(bool barrier);
  void syncImpl(const Block& block, bool barrier);
  void enqueue(Item item);
  void pump();
  void pumpSerial();
  void pumpConcurrent();
  void drainSerial();
  void drainMain();
  void finishConcurrent(bool barrier);
  static void runItem(Item& item);
  static bool runOneMainQueueItem();

  const Kind kind_;
  const std::string label_;
  const QualityOfService qos_;

  mutable std::mutex mutex_;
  Ref<DispatchQueue> target_;
  std::deque<Item> pending_;
  int suspendCount_ = 0;
  bool scheduled_ = false;       // serial and main: a drain is queued or running
  std::size_t running_ = 0;      // concurrent: items started and not yet finished
  bool barrierRunning_ = false;  // concurrent
  std::unordered_map<const void*, std::shared_ptr<void>> specifics_;
};

}  // namespace pal
