#pragma once
// MZRPlayStatisticsEvent: one timed phase of a play: its number, the high-priority event open when it began,
// its start and end times (milliseconds since 1970), the error it ended with and free entries.

#include <cstdint>

#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class MZRPlayStatisticsEvent : public pal::Object {
 public:
  MZRPlayStatisticsEvent(std::int64_t event, double startTime) : stime(startTime), event_(event) {}

  std::int64_t event() const { return event_; }
  std::string className() const override { return "MZRPlayStatisticsEvent"; }

  std::int64_t parentEvent = 0;
  pal::Ref<MZRPlayStatisticsEvent> parentObj;
  double stime = 0;
  double etime = 0;  // 0 while open
  pal::Ref<pal::Error> error;
  pal::Dictionary userInfo;

 private:
  const std::int64_t event_;
};
