#pragma once
// MZRAnimationPlayer: starts several animation groups at once (each after the before-time of its
// strategy) and reports once, when the last group it started has ended. Main thread.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "KVPView/Animation/MZRAnimationGroup.h"
#include "KVPView/Animation/MZRAnimationPlayerDelegate.h"
#include "KVPView/Animation/MZRAnimationState.h"
#include "KVPView/Animation/MZRPlayAnimationStrategy.h"
#include "pal/foundation/Object.h"

class MZRAnimationPlayer : public pal::Object, public MZRAnimationGroupDelegate {
 public:
  using Strategies = std::map<std::string, pal::Ref<MZRPlayAnimationStrategy>>;

  static pal::Ref<MZRAnimationPlayer> make();

  void addAnimationGroup(const pal::Ref<MZRAnimationGroup>& group);
  void addAnimationGroup(const pal::Ref<MZRAnimationGroup>& group,
                         const pal::Ref<MZRPlayAnimationStrategy>& strategy);
  void removeAnimationGroup(const pal::Ref<MZRAnimationGroup>& group);
  void removeAllAnimationGroups();

  // Starts every group; false while playing or stopping, or when there is no group (or none of them
  // would start).
  bool play();
  // Stops every group of the play in progress.
  void stop();
  void playGroup(const pal::Ref<MZRAnimationGroup>& group);
  void createPlayingContext();
  void releasePlayingContext();

  void animationGroupDidCompleteAnimation(MZRAnimationGroup& group) override;
  void animationGroupDidStopAnimation(MZRAnimationGroup& group) override;

  unsigned state() const { return state_; }
  pal::Weak<MZRAnimationPlayerDelegate> delegate() const { return delegate_; }
  void setDelegate(pal::Weak<MZRAnimationPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<pal::Ref<MZRAnimationGroup>>& groups() const { return groups_; }
  const Strategies& strategies() const { return strategies_; }
  const std::vector<pal::Ref<MZRAnimationGroup>>& playingGroups() const { return playingGroups_; }
  const Strategies& playingStrategies() const { return playingStrategies_; }
  std::size_t remainPlayCount() const { return remainPlayCount_; }
  std::size_t groupCount() const { return groups_.size(); }

  std::string className() const override { return "MZRAnimationPlayer"; }

 private:
  void groupEnded(bool stopped);

  unsigned state_ = MZRAnimationStateNeverPlayed;
  pal::Weak<MZRAnimationPlayerDelegate> delegate_;
  std::vector<pal::Ref<MZRAnimationGroup>> groups_;
  Strategies strategies_;
  std::vector<pal::Ref<MZRAnimationGroup>> playingGroups_;
  Strategies playingStrategies_;
  std::size_t remainPlayCount_ = 0;
  bool starting_ = false;  // true while play() starts the groups
};
