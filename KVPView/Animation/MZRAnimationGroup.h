#pragma once
// MZRAnimationGroup: plays its animation units one after another, each after the before-time of its
// strategy and handing over after the after-time; reports completion, or a stop, to its delegate. A play
// works on a snapshot of the units and strategies taken when it starts. Main thread.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KVPView/Animation/MZRAnimationGroupDelegate.h"
#include "KVPView/Animation/MZRAnimationState.h"
#include "KVPView/Animation/MZRAnimationUnit.h"
#include "KVPView/Animation/MZRPlayAnimationStrategy.h"
#include "pal/foundation/Object.h"

class MZRAnimationGroup : public pal::Object, public MZRAnimationUnitDelegate {
 public:
  using Strategies = std::map<std::string, pal::Ref<MZRPlayAnimationStrategy>>;

  static pal::Ref<MZRAnimationGroup> make(std::optional<std::string> identifier = std::nullopt);
  explicit MZRAnimationGroup(std::optional<std::string> identifier) : identifier_(std::move(identifier)) {}

  // Null units are ignored. The group becomes the unit's delegate; a strategy is kept (as a copy) only
  // for a unit with an identifier.
  void addAnimationUnit(const pal::Ref<MZRAnimationUnit>& unit);
  void addAnimationUnit(const pal::Ref<MZRAnimationUnit>& unit,
                        const pal::Ref<MZRPlayAnimationStrategy>& strategy);
  void removeAnimationUnit(const pal::Ref<MZRAnimationUnit>& unit);
  void removeAllAnimationUnits();

  // Plays every unit from the first; false while playing or stopping.
  bool play();
  // Ends the play after the running unit (or the one whose before-delay is pending).
  void stop();
  void playAtIndex(std::size_t index);
  // Plays `length` units from `location`; nothing when the range is empty or not inside the units.
  void playWithRange(std::size_t location, std::size_t length);
  void playUnit(const pal::Ref<MZRAnimationUnit>& unit);
  void createPlayingContext();
  void releasePlayingContext();

  void animationUnitDidCompleteAnimation(MZRAnimationUnit& unit) override;

  unsigned state() const { return state_; }
  pal::Weak<MZRAnimationGroupDelegate> delegate() const { return delegate_; }
  void setDelegate(pal::Weak<MZRAnimationGroupDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::optional<std::string>& identifier() const { return identifier_; }
  const std::vector<pal::Ref<MZRAnimationUnit>>& units() const { return units_; }
  const Strategies& strategies() const { return strategies_; }
  const std::vector<pal::Ref<MZRAnimationUnit>>& playingUnits() const { return playingUnits_; }
  const Strategies& playingStrategies() const { return playingStrategies_; }
  std::size_t remainPlayCount() const { return remainPlayCount_; }
  std::size_t unitCount() const { return units_.size(); }

  std::string className() const override { return "MZRAnimationGroup"; }

 private:
  void continueAfter(std::size_t finishedIndex);

  unsigned state_ = MZRAnimationStateNeverPlayed;
  pal::Weak<MZRAnimationGroupDelegate> delegate_;
  std::optional<std::string> identifier_;
  std::vector<pal::Ref<MZRAnimationUnit>> units_;
  Strategies strategies_;
  std::vector<pal::Ref<MZRAnimationUnit>> playingUnits_;
  Strategies playingStrategies_;
  std::size_t remainPlayCount_ = 0;
  std::size_t playingIndex_ = 0;  // the unit of the snapshot that plays now
};
