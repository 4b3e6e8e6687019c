/*
 * Formats fixed instants to text and parses text back to instants, comparing both with values
 * worked out by hand. A formatter pairs a pattern with a zone, and most tests pass UTC or a fixed
 * offset so that the machine's own zone cannot change the result. The one test of the local zone
 * sets TZ through a scope guard, which has to exist before the formatters are used. Parsing is
 * tested by round trips, by fields missing from the pattern, and by text that must be refused with
 * an empty result.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "pal/foundation/DateFormatter.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/StringUtils.h"

namespace pal {
namespace {

// 2024-05-01 09:30:15.123 UTC, a Wednesday.
constexpr double kInstant = 1714555815.123;

// Sets the local zone for one test and puts the previous one back afterwards.
class LocalZone {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer that getenv
  // returned. TZ belongs to the whole process, so no other thread may read or change the
  // environment while a guard is alive.
  explicit LocalZone(const char* tz) {
    if (const char* previous = std::getenv("TZ")) {
      saved_ = previous;
    }
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ now; not every time function rereads the variable by
    // itself.
    tzset();
  }
  ~LocalZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would restore the old zone a second time, possibly in the middle of another test.
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  // Empty means that TZ was not set at all, which differs from being set to an empty string, so
  // the destructor unsets it in that case.
  std::optional<std::string> saved_;
};

TEST(DateFormatting, PatternsAtAFixedInstantInUTC) {
  // Two quotes in a row stand for one apostrophe, inside or outside quoted text. The number of S
  // letters is the number of fraction digits: .123 is cut to 1 or 12, and filled up with zeros to
  // 123000.
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"yyyy-MM-dd HH:mm:ss.SSS", "2024-05-01 09:30:15.123"},
      {"yyyy-MM-dd HH-mm", "2024-05-01 09-30"},
      {"yyyyMMddHHmmss", "20240501093015"},
      {"'at' HH 'o''clock'", "at 09 o'clock"},
      {"''yy''", "'24'"},
      {"EEE, d MMM yyyy h:mm a Z", "Wed, 1 May 2024 9:30 AM +0000"},
      {"EEEE d MMMM y", "Wednesday 1 May 2024"},
      {"s.S|SS|SSSSSS", "15.1|12|123000"},
      {"ZZZZ ZZZZZ", "GMT Z"},
      {"M/d H:m:s", "5/1 9:30:15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFormatter(c.pattern, TimeZone::utc()).stringFromDate(Date{kInstant}), c.expected)
        << c.pattern;
  }
}

TEST(DateFormatting, FixedOffsets) {
  // The offset is seconds east of UTC. With -19800 the clock goes back five and a half hours, from
  // 09:30:15 to 04:00:15, and with -36000 the date falls back to 30 April as well.
  const struct {
    int offset;
    const char* expected;
  } cases[] = {
      {8 * 3600, "2024-05-01 17:30:15.123 +0800 GMT+08:00 +08:00"},
      {-(5 * 3600 + 1800), "2024-05-01 04:00:15.123 -0530 GMT-05:30 -05:30"},
      {-10 * 3600, "2024-04-30 23:30:15.123 -1000 GMT-10:00 -10:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm:ss.SSS Z ZZZZ ZZZZZ", TimeZone::fixed(c.offset))
                  .stringFromDate(Date{kInstant}),
              c.expected);
  }
  // New Year's Eve evening in UTC is already the next year in UTC+8.
  EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm", TimeZone::fixed(8 * 3600)).stringFromDate(Date{1735675200}),
            "2025-01-01 04:00");
}

TEST(DateFormatting, YearIsTheCalendarYearEvenForTheWeekYearLetter) {
  // 2024-12-30 belongs to week 1 of 2025; a log line must still say 2024.
  const Date monday{1735560000};
  EXPECT_EQ(DateFormatter("yyyy-MM-dd", TimeZone::utc()).stringFromDate(monday), "2024-12-30");
  EXPECT_EQ(DateFormatter("YYYY-MM-dd", TimeZone::utc()).stringFromDate(monday), "2024-12-30");
}

TEST(DateFormatting, MillisecondsAreTruncatedNeverRoundedToAThousand) {
  const DateFormatter formatter("HH:mm:ss.SSS", TimeZone::utc());
  const double whole = 1714555815;
  // Doubles of this size lie about 0.00000024 apart. Adding 0.999999 therefore stays below the
  // next second and is cut to .999, while 0.9999999 is already rounded by the addition to exactly
  // 1714555816, hence 16.000 below.
  EXPECT_EQ(formatter.stringFromDate(Date{whole + 0.9995}), "09:30:15.999");
  EXPECT_EQ(formatter.stringFromDate(Date{whole + 0.999999}), "09:30:15.999");
  EXPECT_EQ(formatter.stringFromDate(Date{whole + 0.9999999}), "09:30:16.000");
  EXPECT_EQ(formatter.stringFromDate(Date{whole + 0.0004}), "09:30:15.000");
  // Every millisecond stored as a double (most are inexact, such as .123) formats as itself.
  for (int ms = 0; ms < 1000; ++ms) {
    // The double nearest to .123 here is about .1229999, so plain truncation would print .122. The
    // formatter has to allow for that storage error without rounding .9995 up.
    ASSERT_EQ(formatter.stringFromDate(Date{whole + ms / 1000.0}), format("09:30:15.%03d", ms)) << ms;
  }
}

TEST(DateFormatting, InstantsBefore1970) {
  const DateFormatter formatter("yyyy-MM-dd HH:mm:ss.SSS", TimeZone::utc());
  // Negative instants round down, not towards zero: half a millisecond before 1970 is 59.9995
  // seconds into the last minute of 1969.
  EXPECT_EQ(formatter.stringFromDate(Date{-0.0005}), "1969-12-31 23:59:59.999");
  EXPECT_EQ(formatter.stringFromDate(Date{-86400.0 * 365}), "1969-01-01 00:00:00.000");
  EXPECT_EQ(formatter.stringFromDate(Date{951782400}), "2000-02-29 00:00:00.000");
  // Instants that are not finite have no calendar fields and give empty text rather than an
  // exception.
  EXPECT_EQ(formatter.stringFromDate(Date{std::numeric_limits<double>::quiet_NaN()}), "");
  EXPECT_EQ(formatter.stringFromDate(Date{std::numeric_limits<double>::infinity()}), "");
}

TEST(DateFormatting, LocalZoneFollowsDaylightSaving) {
  // POSIX zone strings count west as positive, so CET-1 is one hour east of UTC. M3.5.0 is the
  // last Sunday of March and M10.5.0/3 the last Sunday of October at 03:00. The rule is written
  // out in full, so no zone database is needed.
  const LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const DateFormatter formatter("yyyy-MM-dd HH:mm Z", TimeZone::local());
  EXPECT_EQ(formatter.stringFromDate(Date{kInstant}), "2024-05-01 11:30 +0200");
  EXPECT_EQ(formatter.stringFromDate(Date{1705320000}), "2024-01-15 13:00 +0100");
  EXPECT_EQ(TimeZone::local().offsetAt(Date{kInstant}), 7200);

  const DateFormatter parser("yyyy-MM-dd HH:mm", TimeZone::local());
  // Parsing has to find the offset that holds on the parsed day: 11:30 less two hours of summer
  // time is 09:30 UTC, while the January line below takes off one hour.
  EXPECT_EQ(parser.dateFromString("2024-05-01 11:30"), Date{1714555800});
  EXPECT_EQ(parser.dateFromString("2024-01-15 13:00"), Date{1705320000});
  // The day summer time ends: noon is after the change, so one hour east of UTC.
  EXPECT_EQ(parser.dateFromString("2024-10-27 12:00"), Date{1730026800});
}

TEST(DateFormatting, UnsupportedLettersAreRefused) {
  // The pattern is checked in the constructor, so a bad one fails before any date is formatted.
  // Letters inside quotes are plain text and are not checked.
  EXPECT_THROW(DateFormatter("yyyy-MM-dd q"), InvalidArgumentException);
  EXPECT_THROW(DateFormatter("G yyyy"), InvalidArgumentException);
  EXPECT_NO_THROW(DateFormatter("'quoted q and G' yyyy"));
}

TEST(DateParsing, RoundTripsEachPattern) {
  for (const char* pattern : {"yyyy-MM-dd HH:mm:ss.SSS", "yyyyMMddHHmmss", "EEE, d MMM yyyy h:mm:ss a Z",
                              "EEEE d MMMM yyyy HH:mm:ss.SS", "'at' yyyy'-'MM'-'dd HH-mm-ss"}) {
    for (const TimeZone zone : {TimeZone::utc(), TimeZone::fixed(8 * 3600), TimeZone::fixed(-19800)}) {
      const DateFormatter formatter(pattern, zone);
      const std::string text = formatter.stringFromDate(Date{kInstant});
      const auto parsed = formatter.dateFromString(text);
      ASSERT_TRUE(parsed) << pattern << " / " << text;
      // Texts are compared instead of instants because some patterns drop the milliseconds or keep
      // two digits of them, so the parsed instant may be earlier than the original.
      EXPECT_EQ(formatter.stringFromDate(*parsed), text) << pattern;
    }
  }
  const DateFormatter full("yyyy-MM-dd HH:mm:ss.SSS", TimeZone::fixed(8 * 3600));
  EXPECT_EQ(full.stringFromDate(*full.dateFromString("2024-05-01 17:30:15.999")), "2024-05-01 17:30:15.999");
  EXPECT_NEAR(full.dateFromString("2024-05-01 17:30:15.123")->secondsSince1970, kInstant, 1e-6);
}

TEST(DateParsing, FieldsAndZones) {
  const DateFormatter compact("yyyyMMddHHmmss", TimeZone::utc());
  EXPECT_EQ(compact.dateFromString("20240501093015"), Date{1714555815});

  // An offset in the text wins over the formatter's zone.
  const DateFormatter zoned("yyyy-MM-dd HH:mm Z", TimeZone::fixed(3600));
  // Each text names the same moment: 17:30 less eight hours and 04:00 plus five and a half are
  // both 09:30 UTC. The formatter's own offset of one hour would give another instant.
  for (const char* text : {"2024-05-01 17:30 +0800", "2024-05-01 17:30 +08:00", "2024-05-01 09:30 Z",
                           "2024-05-01 09:30 GMT", "2024-05-01 04:00 -0530"}) {
    EXPECT_EQ(zoned.dateFromString(text), Date{1714555800}) << text;
  }

  const DateFormatter clock("h:mm a", TimeZone::utc());
  // Fields missing from the pattern count from the start of 1970, so the result is just the time
  // of day. Twelve AM is hour 0, giving 300 seconds, and twelve PM stays hour 12.
  EXPECT_EQ(clock.dateFromString("12:05 AM"), Date{300});
  EXPECT_EQ(clock.dateFromString("12:05 pm"), Date{12 * 3600 + 300});
  EXPECT_EQ(clock.dateFromString("1:00 PM"), Date{13 * 3600});

  const DateFormatter named("d MMM yyyy", TimeZone::utc());
  EXPECT_EQ(named.dateFromString("29 feb 2024"), Date{1709164800});
  // A single S reads tenths, so 5 is half a second and not five milliseconds.
  EXPECT_EQ(DateFormatter("S", TimeZone::utc()).dateFromString("5"), Date{0.5});
}

TEST(DateParsing, RefusesTextThatDoesNotFit) {
  const DateFormatter formatter("yyyy-MM-dd HH:mm:ss", TimeZone::utc());
  // The whole text must be used up, so one trailing space is enough to fail. Days are checked
  // against the length of that month in that year, and hour 24 and second 60 are out of range
  // rather than carried over.
  for (const char* bad :
       {"", "2024-05-01", "2024-05-01 09:30:15 ", "2024-13-01 00:00:00", "2024-00-01 00:00:00",
        "2023-02-29 00:00:00", "2024-04-31 00:00:00", "2024-05-01 24:00:00", "2024-05-01 09:60:00",
        "2024-05-01 09:30:60", "2024/05/01 09:30:15", "2024-05-01 09:30:x5"}) {
    EXPECT_EQ(formatter.dateFromString(bad), std::nullopt) << '"' << bad << '"';
  }
  EXPECT_EQ(DateFormatter("yyyyMMdd", TimeZone::utc()).dateFromString("202405"), std::nullopt);
  EXPECT_EQ(DateFormatter("h a", TimeZone::utc()).dateFromString("13 PM"), std::nullopt);
  EXPECT_EQ(DateFormatter("MMM", TimeZone::utc()).dateFromString("Mai"), std::nullopt);
  EXPECT_EQ(DateFormatter("HH Z", TimeZone::utc()).dateFromString("10 +2500"), std::nullopt);
}

}  // namespace
}  // namespace pal
