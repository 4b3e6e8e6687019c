/*
 * Runs animation units one at a time over a snapshot copied at the start, so adding or removing
 * units does not change which ones the current play runs. playWithRange checks the range and
 * starts the first unit. That unit reports back through animationUnitDidCompleteAnimation, which
 * waits out any after-time and calls continueAfter to start the next unit or end the play. state_,
 * remainPlayCount_ and playingIndex_ carry the progress between these calls.
 */
#include "KVPView/Animation/MZRAnimationGroup.h"

#include <algorithm>

pal::Ref<MZRAnimationGroup> MZRAnimationGroup::make(std::optional<std::string> identifier) {
  return std::make_shared<MZRAnimationGroup>(std::move(identifier));
}

void MZRAnimationGroup::addAnimationUnit(const pal::Ref<MZRAnimationUnit>& unit) {
  addAnimationUnit(unit, nullptr);
}

void MZRAnimationGroup::addAnimationUnit(const pal::Ref<MZRAnimationUnit>& unit,
                                         const pal::Ref<MZRPlayAnimationStrategy>& strategy) {
  if (!unit) {
    return;
  }
  // The unit refers to the group weakly while the group holds the unit strongly, so the two do not
  // keep each other alive.
  unit->setDelegate(std::static_pointer_cast<MZRAnimationUnitDelegate>(sharedFrom<MZRAnimationGroup>()));
  units_.push_back(unit);
  if (strategy && unit->identifier()) {
    // Keyed by identifier: units that share one also share the strategy added last.
    strategies_[*unit->identifier()] = strategy->copy();
  }
}

void MZRAnimationGroup::removeAnimationUnit(const pal::Ref<MZRAnimationUnit>& unit) {
  if (!unit) {
    return;
  }
  std::erase(units_, unit);
  if (unit->identifier()) {
    strategies_.erase(*unit->identifier());
  }
}

void MZRAnimationGroup::removeAllAnimationUnits() {
  units_.clear();
  strategies_.clear();
}

bool MZRAnimationGroup::play() {
  if (state_ == MZRAnimationStatePlaying || state_ == MZRAnimationStateStopping) {
    return false;
  }
  playWithRange(0, units_.size());
  return true;
}

void MZRAnimationGroup::stop() {
  // Nothing is interrupted here: the running unit plays out, then continueAfter sees the state and
  // ends the play.
  if (state_ == MZRAnimationStatePlaying) {
    state_ = MZRAnimationStateStopping;
  }
}

void MZRAnimationGroup::playAtIndex(std::size_t index) {
  playWithRange(index, 1);
}

void MZRAnimationGroup::playWithRange(std::size_t location, std::size_t length) {
  if (state_ == MZRAnimationStatePlaying || state_ == MZRAnimationStateStopping) {
    return;
  }
  createPlayingContext();
  const std::size_t count = playingUnits_.size();
  // Comparing with count - location avoids the overflow that location + length could have, and the
  // test before it keeps the subtraction from wrapping. With 3 units, location 2 and length 2, 2 >
  // 1 refuses the range.
  if (length == 0 || location >= count || length > count - location) {
    releasePlayingContext();
    return;
  }
  state_ = MZRAnimationStatePlaying;
  // Counts the units still to come after the first: a play of three goes 2, 1, 0 and ends when the
  // third reports.
  remainPlayCount_ = length - 1;
  playingIndex_ = location;
  playUnit(playingUnits_[location]);
}

void MZRAnimationGroup::playUnit(const pal::Ref<MZRAnimationUnit>& unit) {
  if (!unit) {
    return;
  }
  if (unit->identifier()) {
    auto it = strategies_.find(*unit->identifier());
    if (it != strategies_.end()) {
      it->second->startBefore([unit] { unit->play(); });
      return;
    }
  }
  unit->play();
}

void MZRAnimationGroup::createPlayingContext() {
  playingUnits_ = units_;
  playingStrategies_ = strategies_;
}

void MZRAnimationGroup::releasePlayingContext() {
  playingUnits_.clear();
  playingStrategies_.clear();
}

void MZRAnimationGroup::animationUnitDidCompleteAnimation(MZRAnimationUnit& unit) {
  // Only the unit this play is waiting for moves it on; a member unit played on its own elsewhere, or a
  // report after the play ended, is not part of it.
  const bool playing = state_ == MZRAnimationStatePlaying || state_ == MZRAnimationStateStopping;
  if (!playing || playingIndex_ >= playingUnits_.size() || playingUnits_[playingIndex_].get() != &unit) {
    return;
  }
  const std::size_t finished = playingIndex_;
  // The strong reference keeps the group alive through an after-delay.
  pal::Ref<MZRAnimationGroup> self = sharedFrom<MZRAnimationGroup>();
  auto next = [self, finished] { self->continueAfter(finished); };
  if (unit.identifier()) {
    auto it = playingStrategies_.find(*unit.identifier());
    if (it != playingStrategies_.end()) {
      // The strategy may leave the snapshot before its after-delay ends; the block keeps it going.
      pal::Ref<MZRPlayAnimationStrategy> strategy = it->second;
      strategy->startAfter([next, strategy] { next(); });
      return;
    }
  }
  next();
}

void MZRAnimationGroup::continueAfter(std::size_t finishedIndex) {
  // A late call for a unit the play has already left, or for a released snapshot, must not advance
  // it again.
  if (playingIndex_ != finishedIndex || playingUnits_.empty()) {
    return;
  }
  if (state_ != MZRAnimationStateStopping && remainPlayCount_ != 0) {
    --remainPlayCount_;
    playingIndex_ = finishedIndex + 1;
    playUnit(playingUnits_[playingIndex_]);
    return;
  }
  const bool stopped = state_ == MZRAnimationStateStopping;
  // The group is idle again before its delegate hears of it, so the delegate may play it again.
  releasePlayingContext();
  state_ = MZRAnimationStateIdle;
  if (pal::Ref<MZRAnimationGroupDelegate> delegate = delegate_.lock()) {
    if (stopped) {
      delegate->animationGroupDidStopAnimation(*this);
    } else {
      delegate->animationGroupDidCompleteAnimation(*this);
    }
  }
}
