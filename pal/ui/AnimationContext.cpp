/*
 * Counts the animations begun while a block runs and schedules the completion once the block has
 * returned and the count is back at zero. The count sits in a shared group that the end callbacks
 * co-own, so it outlives the context, which lives only on the stack.
 */
#include "pal/ui/AnimationContext.h"

#include <vector>

#include "pal/dispatch/RunLoop.h"

namespace pal {

struct AnimationContext::Group {
  Completion completion;
  int pending = 0;
  // Holds the completion back while the block runs: an animation that ends inside it can bring
  // pending to 0 before the next one begins.
  bool bodyDone = false;

  static void settle(const std::shared_ptr<Group>& group) {
    if (!group->bodyDone || group->pending > 0 || !group->completion) {
      return;
    }
    Completion completion = std::move(group->completion);
    // Emptied before scheduling, so a later settle stops at the check above.
    group->completion = nullptr;
    RunLoop::current().scheduleTimer(Clock::Duration::zero(),
                                     [completion = std::move(completion)](RunLoop::Timer&) { completion(); });
  }
};

namespace {
thread_local std::vector<AnimationContext*> tContexts;
}  // namespace

void AnimationContext::runAnimationGroup(const Changes& changes, Completion completion) {
  auto group = std::make_shared<Group>();
  group->completion = std::move(completion);
  AnimationContext context(group);
  tContexts.push_back(&context);
  struct Pop {
    ~Pop() { tContexts.pop_back(); }
  } pop;
  if (changes) {
    changes(context);
  }
  group->bodyDone = true;
  Group::settle(group);
}

AnimationContext* AnimationContext::currentContext() {
  return tContexts.empty() ? nullptr : tContexts.back();
}

std::function<void()> AnimationContext::beginAnimation() {
  ++group_->pending;
  return [group = group_, called = false]() mutable {
    if (called) {
      return;
    }
    called = true;
    --group->pending;
    Group::settle(group);
  };
}

}  // namespace pal
