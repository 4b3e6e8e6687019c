/*
 * Keeps one list of open events and one of completed events, and moves an event across when its
 * phase ends. begainEvent and completedEvent both go through dataAddToQueue, which changes the
 * lists under the spin lock and calls the observers after releasing it. didReadyPlay,
 * didPausedPlay and didCompletedPlay drive events 6, 7 and 12 on top of that. Durations are
 * computed on request from the lists, so they must be read before event 1 or the end of event 7
 * empties them.
 */
#include "KVPPlatform/DataReport/MZRPlayStatistics.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Unlocks on every way out of a scope, which the lookups that return from inside a loop rely on. A
// copy would unlock the same word twice, so copying is deleted.
class SpinGuard {
 public:
  explicit SpinGuard(MZRSpinLockWord* word) : word_(word) { MZRSpinLockLock(word_); }
  ~SpinGuard() { MZRSpinLockUnlock(word_); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  MZRSpinLockWord* word_;
};

}  // namespace

// Members are initialised in declaration order, so clock_ must stay declared before anchor_, which
// reads it.
MZRPlayStatistics::MZRPlayStatistics()
    : clock_(pal::Clock::current()),
      anchor_(clock_.now()),
      anchorMilliseconds_(pal::Date::now().secondsSince1970 * 1000) {}

// The wall clock is read once, at construction; later times add only what clock_ has advanced
// since. An anchor of 1,000,000 ms and 2.5 s elapsed give 1,002,500.
double MZRPlayStatistics::curTime() const {
  const auto elapsed = std::chrono::duration<double, std::milli>(clock_.now() - anchor_).count();
  return anchorMilliseconds_ + elapsed;
}

void MZRPlayStatistics::addObserver(const pal::Ref<MZRPlayStatisticsDelegate>& observer) {
  if (!observer) {
    return;
  }
  std::lock_guard lock(observersMutex_);
  for (const auto& weak : observers_) {
    if (weak.lock() == observer) {
      return;
    }
  }
  observers_.push_back(observer);
}

void MZRPlayStatistics::removeObserver(const MZRPlayStatisticsDelegate* observer) {
  std::lock_guard lock(observersMutex_);
  std::erase_if(observers_, [&](const pal::Weak<MZRPlayStatisticsDelegate>& weak) {
    auto live = weak.lock();
    return !live || live.get() == observer;
  });
}

// Takes strong references under the mutex so that callers can notify without holding it: an
// observer stays alive during its call and may add or remove observers without deadlock.
std::vector<pal::Ref<MZRPlayStatisticsDelegate>> MZRPlayStatistics::liveObservers() {
  std::lock_guard lock(observersMutex_);
  std::vector<pal::Ref<MZRPlayStatisticsDelegate>> live;
  for (const auto& weak : observers_) {
    if (auto observer = weak.lock()) {
      live.push_back(std::move(observer));
    }
  }
  return live;
}

MZRPlayStatistics::EventList MZRPlayStatistics::playEvent(std::int64_t event) const {
  SpinGuard guard(&dataLock_);
  EventList found;
  for (const auto& item : completeQueue_) {
    if (item->event() == event) {
      found.push_back(item);
    }
  }
  return found;
}

// Completed spans of 4000 and 2500 ms plus one open for 700 ms give 7200. The open span has no end
// time yet, so it is measured up to now.
double MZRPlayStatistics::playReallyDuration() const {
  double total = 0;
  for (const auto& span : playEvent(6)) {
    total += span->etime - span->stime;
  }
  if (auto open = unCompletedEvent(6)) {
    const double running = curTime() - open->stime;
    if (running > 0 && running < kOpenSpanLimit) {
      total += running;
    }
  }
  return total;
}

std::uint64_t MZRPlayStatistics::playReallyDurationSecond() const {
  const double seconds = std::ceil(playReallyDuration() / 1000);
  // A total of 7200 ms gives 8, exactly 7000 gives 7. The test keeps a negative value from being
  // cast to an unsigned type.
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

double MZRPlayStatistics::playCompleteDuration() const {
  if (playEvent(1).empty()) {
    return 0;
  }
  auto completions = playEvent(7);
  return completions.empty() ? 0 : completions.front()->etime - completions.front()->stime;
}

pal::Ref<MZRPlayStatisticsEvent> MZRPlayStatistics::unCompletedEvent(std::int64_t event) const {
  SpinGuard guard(&dataLock_);
  for (const auto& item : unCompleteQueue_) {
    if (item->event() == event) {
      return item;
    }
  }
  return nullptr;
}

// Needs etime to be set already. A buffering of exactly 200 ms is dropped, one of 201 ms is kept.
bool MZRPlayStatistics::eventCompleteEffectiveness(const MZRPlayStatisticsEvent& event) {
  return event.event() != 4 || event.etime - event.stime > kBufferingThreshold;
}

bool MZRPlayStatistics::isParentEvent(std::int64_t event) {
  return event == 1 || event == 5 || event == 11 || event == 12;
}

std::int64_t MZRPlayStatistics::parentEvent() const {
  SpinGuard guard(&dataLock_);
  bool fiveOpen = false;
  for (const auto& item : unCompleteQueue_) {
    if (!isParentEvent(item->event())) {
      continue;
    }
    if (item->event() != 5) {
      return item->event();
    }
    // A 5 is only remembered while the search goes on: with 5 and then 12 open, the answer is 12.
    fiveOpen = true;
  }
  return fiveOpen ? 5 : 0;
}

void MZRPlayStatistics::begainEvent(std::int64_t number,
                                    const pal::Dictionary& userInfo,
                                    const pal::Ref<pal::Object>& player) {
  if (number == 1) {
    // Events still open from an earlier play are discarded here without a completion callback.
    removeCacheData();
  }
  auto event = std::make_shared<MZRPlayStatisticsEvent>(number, curTime());
  event->userInfo = userInfo;
  // Looked up before the new event is queued, so that it cannot be found as its own parent.
  event->parentEvent = parentEvent();
  if (event->parentEvent != 0) {
    event->parentObj = unCompletedEvent(event->parentEvent);
  }
  dataAddToQueue(event, false, player);
  if (number == 1 || number == 5 || number == 11) {
    adjustPlayBuffEvent(number, player);
  }
}

void MZRPlayStatistics::completedEvent(std::int64_t number,
                                       const pal::Dictionary& userInfo,
                                       const pal::Ref<pal::Object>& player,
                                       const pal::Ref<pal::Error>& error) {
  auto event = unCompletedEvent(number);
  // Completing a number that is not open has no effect, so callers need not check first.
  if (!event) {
    return;
  }
  // An entry given at completion replaces one stored at the start under the same key; other
  // entries stay.
  for (const auto& [key, value] : userInfo) {
    event->userInfo.insert_or_assign(key, value);
  }
  event->etime = curTime();
  event->error = error;
  dataAddToQueue(event, true, player);
  // Runs after the observers of event 7 have returned, so they can still read the play's events
  // and durations.
  if (number == 7) {
    removeCacheData();
  }
}

void MZRPlayStatistics::dataAddToQueue(const pal::Ref<MZRPlayStatisticsEvent>& event,
                                       bool completed,
                                       const pal::Ref<pal::Object>& player) {
  if (!completed) {
    // At most one open event per number: an open one of the same number ends first.
    completedEvent(event->event(), {}, player, nullptr);
    {
      SpinGuard guard(&dataLock_);
      unCompleteQueue_.push_back(event);
    }
    for (const auto& observer : liveObservers()) {
      observer->willStatisticeEventEnter(*this, event, player);
    }
    return;
  }
  // A buffering that is too short still leaves the open list, but observers that were told of its
  // start get no completion for it.
  const bool effective = eventCompleteEffectiveness(*event);
  {
    SpinGuard guard(&dataLock_);
    std::erase(unCompleteQueue_, event);
    if (effective) {
      completeQueue_.push_back(event);
    }
  }
  if (effective) {
    for (const auto& observer : liveObservers()) {
      observer->didStatisticeEventComplete(*this, event, player);
    }
  }
}

bool MZRPlayStatistics::readyPlay() const {
  return readyPlay_.load();
}

void MZRPlayStatistics::setReadyPlay(bool ready) {
  readyPlay_.store(ready);
}

bool MZRPlayStatistics::isPlayingStatus() const {
  return readyPlay() && !unCompletedEvent(3);
}

void MZRPlayStatistics::didReadyPlay(const pal::Ref<pal::Object>& player, std::int64_t playEvent) {
  if (!isPlayingStatus()) {
    return;
  }
  if (playEvent == 0) {
    completedEvent(12, {}, player, nullptr);
  }
  // A span that is already running is kept, so repeated ready calls do not split or restart it.
  if (!unCompletedEvent(6)) {
    begainEvent(6, {}, player);
  }
}

void MZRPlayStatistics::didPausedPlay(const pal::Ref<pal::Object>& player) {
  completedEvent(6, {}, player, nullptr);
}

void MZRPlayStatistics::didCompletedPlay(const pal::Ref<pal::Object>& player,
                                         const pal::Ref<pal::Error>& error) {
  // Everything open is ended before 7 begins, so its observers see the last span of event 6 as
  // completed.
  finishedUnCompleteEvent(player);
  begainEvent(7, {}, player);
  completedEvent(7, {}, player, error);
  std::lock_guard lock(observersMutex_);
  // The observers are dropped with the play; one that wants the next play must be added again.
  observers_.clear();
}

void MZRPlayStatistics::finishedUnCompleteEvent(const pal::Ref<pal::Object>& player) {
  EventList open;
  {
    SpinGuard guard(&dataLock_);
    // Works on a copy because completedEvent removes entries from the list. Going backwards ends
    // the newest event first, so children end before the parents they began under.
    open = unCompleteQueue_;
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    completedEvent((*it)->event(), {}, player, nullptr);
  }
}

void MZRPlayStatistics::adjustPlayBuffEvent(std::int64_t event, const pal::Ref<pal::Object>& player) {
  if (event != 1 && event != 5 && event != 11) {
    return;
  }
  auto buffering = unCompletedEvent(4);
  // Only a buffering begun with no parent open ends here. One begun while 5 was open has
  // parentEvent 5 and keeps running when 11 begins.
  if (buffering && buffering->parentEvent == 0) {
    completedEvent(4, {}, player, nullptr);
  }
}

void MZRPlayStatistics::removeCacheData() {
  SpinGuard guard(&dataLock_);
  unCompleteQueue_.clear();
  completeQueue_.clear();
}
