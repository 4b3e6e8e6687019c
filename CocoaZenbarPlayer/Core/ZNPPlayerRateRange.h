#pragma once
// ZNPPlayerRateRange: the valid playback rates (minimum, maximum), and how it travels boxed in a pal::Value
// (an array of two doubles).

#include "pal/foundation/Value.h"

struct ZNPPlayerRateRange {
  double minimum = 0;
  double maximum = 0;

  bool operator==(const ZNPPlayerRateRange&) const = default;

  static pal::Value valueWithRateRange(const ZNPPlayerRateRange& range);
  // Zeros for a value that is not a boxed rate range.
  static ZNPPlayerRateRange rateRangeValue(const pal::Value& value);
};
