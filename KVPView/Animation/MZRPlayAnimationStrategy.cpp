#include "KVPView/Animation/MZRPlayAnimationStrategy.h"

#include <chrono>
#include <utility>

pal::Ref<MZRPlayAnimationStrategy> MZRPlayAnimationStrategy::make(double beforeTime, double afterTime) {
  return std::make_shared<MZRPlayAnimationStrategy>(beforeTime, afterTime);
}

MZRPlayAnimationStrategy::~MZRPlayAnimationStrategy() {
  // A start that can no longer run lets go of what its block holds.
  beforeTimer_.cancel();
  afterTimer_.cancel();
}

pal::Ref<MZRPlayAnimationStrategy> MZRPlayAnimationStrategy::copy() const {
  return make(before_, after_);
}

void MZRPlayAnimationStrategy::startBefore(Block block) {
  start(before_, beforeTimer_, std::move(block));
}

void MZRPlayAnimationStrategy::startAfter(Block block) {
  start(after_, afterTimer_, std::move(block));
}

void MZRPlayAnimationStrategy::start(double delay, pal::RunLoop::Timer& slot, Block block) {
  if (!block) {
    return;
  }
  if (delay == 0) {
    block();
    return;
  }
  // The superseded start is cancelled, so its block (and what it holds) goes at once.
  slot.cancel();
  pal::Weak<MZRPlayAnimationStrategy> weak = sharedFrom<MZRPlayAnimationStrategy>();
  const auto interval =
      std::chrono::duration_cast<pal::Clock::Duration>(std::chrono::duration<double>(delay < 0 ? 0 : delay));
  // The block often holds whoever asked (the group or player that keeps this strategy), and the timer's
  // slot here keeps the timer and its closure: the closure lets go of the block as it runs, so no cycle
  // outlives the start.
  slot = pal::RunLoop::current().scheduleTimer(
      interval, [weak, block = std::move(block)](pal::RunLoop::Timer&) mutable {
        Block run = std::exchange(block, nullptr);
        if (weak.lock()) {
          run();
        }
      });
}
