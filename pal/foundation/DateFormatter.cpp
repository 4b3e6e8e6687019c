/*
 * Turns instants into text and text into instants by a pattern that the constructor splits once
 * into tokens, each a literal run or a letter with its repeat count. Formatting shifts the instant
 * by the zone's offset, breaks it into calendar fields with integer arithmetic and writes them
 * token by token. Parsing walks the same tokens with a cursor over the text, collects the fields,
 * checks them together at the end and then takes the offset off again. After construction the
 * tokens are only read. Month and day names are fixed English, whatever the locale.
 */
#include "pal/foundation/DateFormatter.h"

#include <time.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "pal/foundation/Exception.h"
#include "pal/foundation/StringUtils.h"

namespace pal {

namespace {

// The three-letter forms are cut from the front of these names, for writing and for reading.
constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
// Starts with Sunday to match the weekday number that stringFromDate() computes, where 0 is
// Sunday.
constexpr std::array<const char*, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
// Letters accepted by the constructor. One added here also needs a case in both stringFromDate()
// and dateFromString(); their switches have no default, so it would otherwise write nothing and
// read nothing.
constexpr std::string_view kPatternLetters = "yYMdEHhmsSaZ";

// Beyond this many seconds from 1970 (about the year 200000) the microsecond count no longer fits
// comfortably and the calendar is meaningless for the program.
constexpr double kLimitSeconds = 6.2e12;

// C++ division truncates toward zero, which would put instants before 1970 on the wrong day. Here
// -1 / 86400 gives -1, and floorMod() gives 86399, the last second of the day before.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) {
    --q;
  }
  return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) {
  return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last, where it shifts no other month.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Day of the March-based year from 0: March 1 gives 0 and April 1 gives (153 + 2) / 5 = 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 becomes year 1969, era 4, year of era 369 and day 306, so doe is 135080; 4 * 146097
  // + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate civilFromDays(std::int64_t z) {
  // Moves day 0 to 0000-03-01, the start of a 400-year era, undoing the last step of
  // daysFromCivil().
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. For 1970-01-01 doe is 135080,
  // and (135080 - 92 + 3 - 0) / 365 gives year 369 of the era.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February get back the year that the March-based count took from them.
  return {yoe + era * 400 + (m <= 2), m, d};
}

bool isLeapYear(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table; dateFromString() checks it first.
int daysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Seconds east of UTC under the system's zone rules at that instant, daylight saving included; 0
// when the time cannot be converted.
int localOffsetAt(std::int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm parts {};
  if (localtime_r(&t, &parts) == nullptr) {
    return 0;
  }
  return static_cast<int>(parts.tm_gmtoff);
}

// The width counts digits without the sign, so -5 at width 4 is "-0005". Longer numbers are never
// cut.
std::string padded(std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return value < 0 ? "-" + digits : digits;
}

// For -12600 seconds, five letters give "-03:30", four give "GMT-03:30" and any other count
// "-0330". Zero is "Z" or "GMT" for five and four letters, and "+0000" otherwise. Seconds within
// the offset are dropped.
std::string offsetText(int offset, int count) {
  const char sign = offset < 0 ? '-' : '+';
  const int magnitude = std::abs(offset);
  const int hours = magnitude / 3600;
  const int minutes = magnitude / 60 % 60;
  if (count == 5 && offset == 0) {
    return "Z";
  }
  if (count == 4 && offset == 0) {
    return "GMT";
  }
  const std::string hh = padded(hours, 2);
  const std::string mm = padded(minutes, 2);
  if (count == 4) {
    return std::string("GMT") + sign + hh + ":" + mm;
  }
  if (count == 5) {
    return std::string(1, sign) + hh + ":" + mm;
  }
  return std::string(1, sign) + hh + mm;
}

// Tells the parser which tokens read digits, and so which neighbours would run into each other.
// Month is a number up to "MM" and a name from "MMM" on.
bool isNumericField(char letter, int count) {
  switch (letter) {
    case 'y':
    case 'Y':
    case 'd':
    case 'H':
    case 'h':
    case 'm':
    case 's':
    case 'S':
      return true;
    case 'M':
      return count <= 2;
    default:
      return false;
  }
}

// A cursor over the text being parsed.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  std::string_view rest() const { return text_.substr(pos_); }

  // Moves the cursor only on a match, so a caller can try one alternative after another from the
  // same place.
  bool consume(std::string_view literal) {
    if (!rest().starts_with(literal)) {
      return false;
    }
    pos_ += literal.size();
    return true;
  }

  bool consumeIgnoringCase(std::string_view word) {
    if (rest().size() < word.size() || !equalsIgnoringCase(rest().substr(0, word.size()), word)) {
      return false;
    }
    pos_ += word.size();
    return true;
  }

  // Exactly `exact` digits when exact > 0, otherwise 1 to 9 digits. Answers the digits as text.
  std::optional<std::string_view> digits(int exact) {
    std::size_t n = 0;
    // Nine digits at most keep the value within a 32-bit int, which the casts in dateFromString()
    // rely on.
    const std::size_t limit = exact > 0 ? static_cast<std::size_t>(exact) : 9;
    while (n < limit && pos_ + n < text_.size() && text_[pos_ + n] >= '0' && text_[pos_ + n] <= '9') {
      ++n;
    }
    if (n == 0 || (exact > 0 && n != limit)) {
      return std::nullopt;
    }
    const std::string_view out = text_.substr(pos_, n);
    pos_ += n;
    return out;
  }

  // "+hhmm", "+hh:mm", "+hh", "GMT+hh:mm", "GMT", "UTC" or "Z"; answers seconds east of UTC.
  std::optional<int> zoneOffset() {
    if (consume("Z")) {
      return 0;
    }
    const bool prefixed = consume("GMT") || consume("UTC");
    if (rest().empty() || (rest().front() != '+' && rest().front() != '-')) {
      // A bare "GMT" or "UTC" is offset 0, but without a prefix a sign is required.
      return prefixed ? std::optional<int>(0) : std::nullopt;
    }
    const int sign = rest().front() == '-' ? -1 : 1;
    ++pos_;
    const auto hours = digits(2);
    if (!hours) {
      return std::nullopt;
    }
    consume(":");
    int minutes = 0;
    // Minutes are optional: when two digits do not follow, digits() leaves the cursor where it was
    // and "+05" stands for five whole hours.
    if (auto mm = digits(2)) {
      minutes = intValue(*mm);
    }
    const int h = intValue(*hours);
    if (h > 23 || minutes > 59) {
      return std::nullopt;
    }
    // The sign covers hours and minutes together: "-03:30" is -(3 * 3600 + 30 * 60) = -12600.
    return sign * (h * 3600 + minutes * 60);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

int TimeZone::offsetAt(Date date) const {
  switch (kind) {
    case Kind::UTC:
      return 0;
    case Kind::Fixed:
      return fixedOffsetSeconds;
    case Kind::Local:
      // Checked before the cast, since converting NaN or a double too large for the integer is
      // undefined.
      if (!std::isfinite(date.secondsSince1970) || std::fabs(date.secondsSince1970) > kLimitSeconds) {
        return 0;
      }
      // Floor rather than truncation, so -0.5 belongs to second -1.
      return localOffsetAt(static_cast<std::int64_t>(std::floor(date.secondsSince1970)));
  }
  return 0;
}

DateFormatter::DateFormatter(std::string pattern, TimeZone zone) : pattern_(std::move(pattern)), zone_(zone) {
  // Views the member, because the parameter has already been moved from.
  const std::string_view p = pattern_;
  // Neighbouring literal characters, quoted or not, grow one token; letter 0 marks it. "h
  // 'o''clock'" becomes the field h and the single literal " o'clock".
  const auto appendLiteral = [this](std::string_view text) {
    if (tokens_.empty() || tokens_.back().letter != 0) {
      tokens_.push_back(Token{});
    }
    tokens_.back().literal.append(text);
  };
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\'') {
      if (i + 1 < p.size() && p[i + 1] == '\'') {
        appendLiteral("'");
        i += 2;
        continue;
      }
      // Quoted text up to the closing quote; "''" inside stands for one quote.
      ++i;
      // Without a closing quote the rest of the pattern is literal text.
      while (i < p.size()) {
        if (p[i] == '\'') {
          if (i + 1 < p.size() && p[i + 1] == '\'') {
            appendLiteral("'");
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        appendLiteral(p.substr(i, 1));
        ++i;
      }
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      if (kPatternLetters.find(c) == std::string_view::npos) {
        throw InvalidArgumentException(
            format("Unsupported date pattern letter '%c' in \"%s\"", c, pattern_.c_str()));
      }
      // A run of the same letter is one field, and its length selects the form: "MM" is a number,
      // "MMMM" the full name.
      std::size_t j = i;
      while (j < p.size() && p[j] == c) {
        ++j;
      }
      tokens_.push_back(Token{c, static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    appendLiteral(p.substr(i, 1));
    ++i;
  }
}

std::string DateFormatter::stringFromDate(Date date) const {
  const double t = date.secondsSince1970;
  // Keeps llround within the range of its result; such dates give an empty string.
  if (!std::isfinite(t) || std::fabs(t) > kLimitSeconds) {
    return {};
  }
  // Whole microseconds first, then truncation to milliseconds: x.9995 s stays x s 999 ms (never 1000),
  // and a millisecond value stored inexactly in the double (0.123 as 0.12299999...) is not lost.
  const std::int64_t micros = std::llround(t * 1e6);
  // Flooring keeps the fraction positive before 1970: -0.5 s is second -1 plus 500 ms.
  const std::int64_t wholeSeconds = floorDiv(micros, 1000000);
  const std::int64_t millis = floorMod(micros, 1000000) / 1000;
  // The local offset is taken at the rounded second that is printed. offsetAt() floors the
  // unrounded value, which can be one second earlier when rounding to microseconds carries over,
  // and that matters at a daylight-saving change.
  const int offset = zone_.kind == TimeZone::Kind::Local ? localOffsetAt(wholeSeconds) : zone_.offsetAt(date);
  const std::int64_t local = wholeSeconds + offset;
  const std::int64_t days = floorDiv(local, 86400);
  const std::int64_t secondOfDay = floorMod(local, 86400);
  const CivilDate civil = civilFromDays(days);
  const int hour = static_cast<int>(secondOfDay / 3600);
  const int minute = static_cast<int>(secondOfDay / 60 % 60);
  const int second = static_cast<int>(secondOfDay % 60);
  const int weekday = static_cast<int>(floorMod(days + 4, 7));  // 1970-01-01 was a Thursday

  std::string out;
  for (const Token& token : tokens_) {
    const int n = token.count;
    switch (token.letter) {
      case 0:
        out += token.literal;
        break;
      case 'y':
      case 'Y':
        // Only "yy" shortens the year, 2024 to "24"; for other counts n is a minimum width.
        out += n == 2 ? padded(floorMod(civil.year, 100), 2) : padded(civil.year, n);
        break;
      case 'M':
        if (n >= 4) {
          out += kMonthNames[civil.month - 1];
        } else if (n == 3) {
          out += std::string_view(kMonthNames[civil.month - 1]).substr(0, 3);
        } else {
          out += padded(civil.month, n);
        }
        break;
      case 'd':
        out += padded(civil.day, n);
        break;
      case 'E':
        out += n >= 4 ? std::string(kWeekdayNames[weekday])
                      : std::string(std::string_view(kWeekdayNames[weekday]).substr(0, 3));
        break;
      case 'H':
        out += padded(hour, n);
        break;
      case 'h':
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        out += padded(hour % 12 == 0 ? 12 : hour % 12, n);
        break;
      case 'a':
        out += hour < 12 ? "AM" : "PM";
        break;
      case 'm':
        out += padded(minute, n);
        break;
      case 's':
        out += padded(second, n);
        break;
      case 'S': {
        std::string fraction = padded(millis, 3);
        // The digits are cut or extended on the right, as a decimal fraction needs: 45 ms is
        // "045", so "SS" writes "04" and "SSSSSS" writes "045000".
        fraction.resize(static_cast<std::size_t>(n), '0');
        out += fraction;
        break;
      }
      case 'Z':
        out += offsetText(offset, n);
        break;
    }
  }
  return out;
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
  // Fields that the pattern does not mention keep these values, so "HH:mm" gives a time on
  // 1970-01-01.
  std::int64_t year = 1970;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0, millis = 0;
  std::optional<int> hour12;
  // Kept apart from the hour because the AM/PM marker may stand before or after it; both are
  // combined once all tokens are read.
  std::optional<bool> pm;
  std::optional<int> textOffset;

  DateReader reader(text);
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    const Token& token = tokens_[i];
    const int n = token.count;
    if (token.letter == 0) {
      if (!reader.consume(token.literal)) {
        return std::nullopt;
      }
      continue;
    }
    if (isNumericField(token.letter, n)) {
      // Next to another number ("yyyyMMdd") a field takes exactly its count of digits; otherwise any
      // count, so "d" reads both "5" and "25".
      const bool adjacent =
          i + 1 < tokens_.size() && isNumericField(tokens_[i + 1].letter, tokens_[i + 1].count);
      const bool twoDigitYear = (token.letter == 'y' || token.letter == 'Y') && n == 2;
      // For "yyyyMMdd" and "20240305", year and month take exactly 4 and 2 digits, while the day,
      // with no number after it, takes what is left.
      const auto digits = reader.digits(adjacent || twoDigitYear ? n : 0);
      if (!digits) {
        return std::nullopt;
      }
      const std::int64_t value = integerValue(*digits);
      switch (token.letter) {
        case 'y':
        case 'Y':
          year = value;
          if (twoDigitYear) {
            // The century that puts the year within 80 years before and 20 after today.
            const std::int64_t thisYear =
                civilFromDays(floorDiv(static_cast<std::int64_t>(std::time(nullptr)), 86400)).year;
            year = thisYear - thisYear % 100 + value;
            if (year > thisYear + 20) {
              year -= 100;
            }
          }
          break;
        case 'M':
          month = static_cast<int>(value);
          break;
        case 'd':
          day = static_cast<int>(value);
          break;
        case 'H':
          hour = static_cast<int>(value);
          break;
        case 'h':
          hour12 = static_cast<int>(value);
          break;
        case 'm':
          minute = static_cast<int>(value);
          break;
        case 's':
          second = static_cast<int>(value);
          break;
        case 'S': {
          std::string fraction(*digits);
          // Digits after the point count from the left: "5" is 500 ms, and "123456" is cut to 123.
          fraction.resize(3, '0');
          millis = intValue(fraction);
          break;
        }
      }
      continue;
    }
    switch (token.letter) {
      case 'M': {
        bool found = false;
        for (std::size_t m = 0; m < kMonthNames.size() && !found; ++m) {
          const std::string_view name = kMonthNames[m];
          // "MMM" reads just three letters, so in "March" the "ch" stays unread and the next token
          // or the end check fails.
          found = reader.consumeIgnoringCase(n >= 4 ? name : name.substr(0, 3));
          if (found) {
            month = static_cast<int>(m) + 1;
          }
        }
        if (!found) {
          return std::nullopt;
        }
        break;
      }
      case 'E': {
        bool found = false;
        for (const char* name : kWeekdayNames) {
          // Once a name has matched, the short circuit stops further reading. The weekday is not
          // compared with the date.
          found = found || reader.consumeIgnoringCase(n >= 4 ? std::string_view(name)
                                                             : std::string_view(name).substr(0, 3));
        }
        if (!found) {
          return std::nullopt;
        }
        break;
      }
      case 'a':
        if (reader.consumeIgnoringCase("AM")) {
          pm = false;
        } else if (reader.consumeIgnoringCase("PM")) {
          pm = true;
        } else {
          return std::nullopt;
        }
        break;
      case 'Z':
        textOffset = reader.zoneOffset();
        if (!textOffset) {
          return std::nullopt;
        }
        break;
    }
  }
  // Text left over after the last token makes the whole parse fail.
  if (!reader.atEnd()) {
    return std::nullopt;
  }
  if (hour12) {
    if (*hour12 < 1 || *hour12 > 12) {
      return std::nullopt;
    }
    // 12 AM is hour 0 and 12 PM is hour 12, which is why 12 is reduced to 0 first. Without a
    // marker the hour counts as AM, and an "h" field replaces whatever "H" read.
    hour = *hour12 % 12 + (pm.value_or(false) ? 12 : 0);
  } else if (pm && hour < 12 && *pm) {
    hour += 12;
  }
  // The month's range is tested before daysInMonth() uses it as an index. The day is tested
  // against the actual year, so February 29 passes only in a leap year.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59 || std::llabs(year) > 200000) {
    return std::nullopt;
  }

  // The wall-clock time counted as if it were UTC; the branches below subtract the offset to reach
  // the real instant.
  const std::int64_t local = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  std::int64_t utc = local;
  if (textOffset) {
    // An offset in the text takes precedence over the formatter's zone: 12:00 with "+02:00" is
    // 10:00 UTC.
    utc = local - *textOffset;
  } else if (zone_.kind == TimeZone::Kind::Local) {
    // The offset depends on the instant being found: guess with the offset at the local time, then
    // correct once if the guess lands on the other side of a daylight-saving change.
    const int first = localOffsetAt(local);
    utc = local - first;
    const int corrected = localOffsetAt(utc);
    if (corrected != first) {
      utc = local - corrected;
    }
  } else {
    utc = local - zone_.fixedOffsetSeconds * (zone_.kind == TimeZone::Kind::Fixed ? 1 : 0);
  }
  // Milliseconds are added forward even before 1970, matching stringFromDate(): second -1 with 500
  // ms is -0.5.
  return Date{static_cast<double>(utc) + millis / 1000.0};
}

}  // namespace pal
