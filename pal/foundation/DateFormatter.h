#pragma once
// pal::DateFormatter: turns a pal::Date into text and back with an explicit pattern in the platform's
// date-pattern language (the subset the program uses) and an explicit time zone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/Value.h"

namespace pal {

// The zone a formatter works in: UTC, the system's local zone (with its daylight-saving rules), or a fixed
// offset east of UTC in seconds.
struct TimeZone {
  enum class Kind { UTC, Local, Fixed };
  Kind kind = Kind::UTC;
  int fixedOffsetSeconds = 0;

  static TimeZone utc() { return {}; }
  static TimeZone local() { return {Kind::Local, 0}; }
  static TimeZone fixed(int secondsEastOfUTC) { return {Kind::Fixed, secondsEastOfUTC}; }

  // Seconds east of UTC in effect at the instant.
  int offsetAt(Date date) const;
};

// Pattern letters (repeat a letter for a longer form):
//   y    calendar year ("yy": two digits; otherwise padded to the count). "Y" is read as the calendar year
//        too, since a week-based year puts the last days of December in the next year.
//   M    month: M / MM numbers, MMM "Jan", MMMM "January"
//   d    day of the month         E    weekday: E..EEE "Mon", EEEE "Monday"
//   H    hour 0-23                h    hour 1-12, with a for "AM" / "PM"
//   m    minute                   s    second
//   S    fraction of a second, truncated to the count of digits (milliseconds precision)
//   Z    zone offset: Z..ZZZ "+0800", ZZZZ "GMT+08:00", ZZZZZ "+08:00" or "Z"
// Other letters are refused. Text in single quotes is literal and "''" is a single quote; any other
// character stands for itself. A formatter does not change after construction, so one instance may be
// shared by threads.
class DateFormatter {
 public:
  // Throws pal::InvalidArgumentException for a pattern letter outside the list above.
  explicit DateFormatter(std::string pattern, TimeZone zone = TimeZone::local());

  const std::string& pattern() const { return pattern_; }
  const TimeZone& timeZone() const { return zone_; }

  // The date as text; "" for a date that is not finite or lies beyond the year 200000.
  std::string stringFromDate(Date date) const;
  // The date the text describes in full (every character must match the pattern; fields must be in
  // range); empty otherwise. A zone offset in the text wins over the formatter's zone. Fields that the
  // pattern lacks default to 1970-01-01 00:00:00.000.
  std::optional<Date> dateFromString(std::string_view text) const;

 private:
  struct Token {
    char letter = 0;  // 0 for literal text
    int count = 0;
    std::string literal;
  };

  std::string pattern_;
  TimeZone zone_;
  std::vector<Token> tokens_;
};

}  // namespace pal
