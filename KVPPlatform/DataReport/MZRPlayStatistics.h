#pragma once
// MZRPlayStatistics: times the phases of one play as numbered events that are begun (open) and later
// completed, tells observers of both moments, and computes the play time from the spans of event 6.
//
// Rules by number: 1 starts a play (both lists are emptied) and, like 5, 11 and 12, is high-priority (a
// parent of events begun while it is open); 3 open means "not playing"; 4 is buffering, kept only when it
// lasted more than 200 ms; 7 ends a play (both lists are emptied after its observers ran).
//
// Times come from the clock that is current when the statistics are made (a test's manual clock), anchored
// to the wall clock at that moment. Begin and complete may come from several threads: the lists are under
// a spin lock that is never held while an observer runs. Observers are held weakly.

#include <cstdint>
#include <mutex>
#include <vector>

#include "KVPEngine/Thread/MZRSpinLock.h"
#include "KVPPlatform/DataReport/MZRPlayStatisticsEvent.h"
#include "pal/dispatch/Clock.h"
#include "pal/foundation/Object.h"

class MZRPlayStatistics;

class MZRPlayStatisticsDelegate {
 public:
  virtual ~MZRPlayStatisticsDelegate() = default;
  virtual void didStatisticeEventComplete(MZRPlayStatistics& statistics,
                                          const pal::Ref<MZRPlayStatisticsEvent>& event,
                                          const pal::Ref<pal::Object>& player) = 0;
  virtual void willStatisticeEventEnter(MZRPlayStatistics&,
                                        const pal::Ref<MZRPlayStatisticsEvent>&,
                                        const pal::Ref<pal::Object>&) {}
};

class MZRPlayStatistics : public pal::Object {
 public:
  using EventList = std::vector<pal::Ref<MZRPlayStatisticsEvent>>;

  // An open span of event 6 older than this adds nothing to the play time.
  static constexpr double kOpenSpanLimit = 10'800'000;
  // A buffering event (4) must last longer than this to count.
  static constexpr double kBufferingThreshold = 200;

  MZRPlayStatistics();

  // Milliseconds since 1970 on the statistics' clock.
  double curTime() const;

  void addObserver(const pal::Ref<MZRPlayStatisticsDelegate>& observer);
  void removeObserver(const MZRPlayStatisticsDelegate* observer);

  // The completed events with the number, in the order completed.
  EventList playEvent(std::int64_t event) const;
  double playReallyDuration() const;
  // Whole seconds, a started second counting as a whole one.
  std::uint64_t playReallyDurationSecond() const;
  double playCompleteDuration() const;

  pal::Ref<MZRPlayStatisticsEvent> unCompletedEvent(std::int64_t event) const;
  static bool eventCompleteEffectiveness(const MZRPlayStatisticsEvent& event);
  static bool isParentEvent(std::int64_t event);
  // The first open high-priority event other than 5, else 5 when one is open, else 0.
  std::int64_t parentEvent() const;

  void begainEvent(std::int64_t event, const pal::Dictionary& userInfo, const pal::Ref<pal::Object>& player);
  void completedEvent(std::int64_t event,
                      const pal::Dictionary& userInfo,
                      const pal::Ref<pal::Object>& player,
                      const pal::Ref<pal::Error>& error);

  bool readyPlay() const;
  void setReadyPlay(bool ready);
  bool isPlayingStatus() const;
  void didReadyPlay(const pal::Ref<pal::Object>& player, std::int64_t playEvent);
  void didPausedPlay(const pal::Ref<pal::Object>& player);
  void didCompletedPlay(const pal::Ref<pal::Object>& player, const pal::Ref<pal::Error>& error);
  void finishedUnCompleteEvent(const pal::Ref<pal::Object>& player);
  void adjustPlayBuffEvent(std::int64_t event, const pal::Ref<pal::Object>& player);
  void removeCacheData();

  std::string className() const override { return "MZRPlayStatistics"; }

 private:
  void dataAddToQueue(const pal::Ref<MZRPlayStatisticsEvent>& event,
                      bool completed,
                      const pal::Ref<pal::Object>& player);
  std::vector<pal::Ref<MZRPlayStatisticsDelegate>> liveObservers();

  pal::Clock& clock_;
  const pal::Clock::TimePoint anchor_;
  const double anchorMilliseconds_;

  mutable MZRSpinLockWord dataLock_{0};  // guards the two lists
  EventList unCompleteQueue_;
  EventList completeQueue_;

  mutable std::mutex observersMutex_;
  std::vector<pal::Weak<MZRPlayStatisticsDelegate>> observers_;
  std::atomic<bool> readyPlay_{false};
};
