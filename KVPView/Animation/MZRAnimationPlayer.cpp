/*
 * Starts a set of animation groups side by side and turns their separate endings into one report.
 * play() copies the groups and strategies, sets remainPlayCount_ to the number of groups and hands
 * each to playGroup, which starts it at once or after its before-time. Each group that ends, or
 * refuses to start, takes one off the count, and the step that reaches zero finishes the play.
 */
#include "KVPView/Animation/MZRAnimationPlayer.h"

pal::Ref<MZRAnimationPlayer> MZRAnimationPlayer::make() {
  return std::make_shared<MZRAnimationPlayer>();
}

void MZRAnimationPlayer::addAnimationGroup(const pal::Ref<MZRAnimationGroup>& group) {
  addAnimationGroup(group, nullptr);
}

void MZRAnimationPlayer::addAnimationGroup(const pal::Ref<MZRAnimationGroup>& group,
                                           const pal::Ref<MZRPlayAnimationStrategy>& strategy) {
  if (!group) {
    return;
  }
  // Groups report their end through this delegate link; without it the count of a play would not
  // come down.
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(sharedFrom<MZRAnimationPlayer>()));
  groups_.push_back(group);
  if (strategy && group->identifier()) {
    strategies_[*group->identifier()] = strategy->copy();
  }
}

void MZRAnimationPlayer::removeAnimationGroup(const pal::Ref<MZRAnimationGroup>& group) {
  if (!group) {
    return;
  }
  std::erase(groups_, group);
  if (group->identifier()) {
    strategies_.erase(*group->identifier());
  }
}

void MZRAnimationPlayer::removeAllAnimationGroups() {
  groups_.clear();
  strategies_.clear();
}

bool MZRAnimationPlayer::play() {
  if (state_ == MZRAnimationStatePlaying || state_ == MZRAnimationStateStopping) {
    return false;
  }
  createPlayingContext();
  if (playingGroups_.empty()) {
    return false;
  }
  state_ = MZRAnimationStatePlaying;
  // The count and the state must be set before the first group starts, because a refusal inside
  // the loop already lowers the count.
  remainPlayCount_ = playingGroups_.size();
  starting_ = true;
  // The loop walks its own copy, so a change to playingGroups_ during a start cannot invalidate
  // it.
  const std::vector<pal::Ref<MZRAnimationGroup>> groups = playingGroups_;
  for (const pal::Ref<MZRAnimationGroup>& group : groups) {
    playGroup(group);
  }
  starting_ = false;
  // Every group refused at once (each was already playing): nothing of this play runs.
  if (remainPlayCount_ == 0) {
    releasePlayingContext();
    state_ = MZRAnimationStateIdle;
    return false;
  }
  return true;
}

void MZRAnimationPlayer::stop() {
  if (state_ != MZRAnimationStatePlaying) {
    return;
  }
  state_ = MZRAnimationStateStopping;
  const std::vector<pal::Ref<MZRAnimationGroup>> groups = playingGroups_;
  for (const pal::Ref<MZRAnimationGroup>& group : groups) {
    group->stop();
  }
}

void MZRAnimationPlayer::playGroup(const pal::Ref<MZRAnimationGroup>& group) {
  if (!group) {
    return;
  }
  pal::Ref<MZRAnimationPlayer> self = sharedFrom<MZRAnimationPlayer>();
  // A group that refuses (it is playing already) will not report to this play, so it is counted off here.
  auto start = [self, group] {
    if (!group->play() && self->remainPlayCount_ > 0) {
      --self->remainPlayCount_;
      // While play() is still in its loop, starting_ holds the ending back: play() checks the
      // count itself and returns false without telling the delegate. A refusal after a
      // before-delay has no such caller, so it ends the play here. With two groups, one refused
      // and one running, the count goes from 2 to 1 and the play goes on.
      if (self->remainPlayCount_ == 0 && !self->starting_) {
        self->groupEnded(self->state_ == MZRAnimationStateStopping);
      }
    }
  };
  if (group->identifier()) {
    auto it = playingStrategies_.find(*group->identifier());
    if (it != playingStrategies_.end()) {
      it->second->startBefore(start);
      return;
    }
  }
  start();
}

void MZRAnimationPlayer::createPlayingContext() {
  playingGroups_ = groups_;
  playingStrategies_ = strategies_;
}

void MZRAnimationPlayer::releasePlayingContext() {
  playingGroups_.clear();
  playingStrategies_.clear();
}

void MZRAnimationPlayer::animationGroupDidCompleteAnimation(MZRAnimationGroup&) {
  // A zero count means no play is waiting, as when a group was played on its own; the guard also
  // keeps the unsigned count from wrapping.
  if (remainPlayCount_ == 0) {
    return;
  }
  --remainPlayCount_;
  if (remainPlayCount_ == 0) {
    groupEnded(false);
  }
}

void MZRAnimationPlayer::animationGroupDidStopAnimation(MZRAnimationGroup&) {
  if (remainPlayCount_ == 0) {
    return;
  }
  --remainPlayCount_;
  if (remainPlayCount_ == 0) {
    groupEnded(true);
  }
}

void MZRAnimationPlayer::groupEnded(bool stopped) {
  // The report follows the last group to end.
  releasePlayingContext();
  // Idle is set before the delegate is told, so the delegate can call play() again from its
  // callback.
  state_ = MZRAnimationStateIdle;
  if (pal::Ref<MZRAnimationPlayerDelegate> delegate = delegate_.lock()) {
    if (stopped) {
      delegate->animationPlayerDidStopAnimation(*this);
    } else {
      delegate->animationPlayerDidCompleteAnimation(*this);
    }
  }
}
