#pragma once
// ZNPPlayerVolumeRange: the volume range (minimum, normal full volume, extreme), and how it travels boxed in
// a pal::Value (an array of three doubles).

#include "pal/foundation/Value.h"

struct ZNPPlayerVolumeRange {
  double minimum = 0;
  double maximum = 0;
  double extreme = 0;

  bool operator==(const ZNPPlayerVolumeRange&) const = default;

  static pal::Value valueWithVolumeRange(const ZNPPlayerVolumeRange& range);
  // All zeros for a value that is not a boxed volume range.
  static ZNPPlayerVolumeRange volumeRangeValue(const pal::Value& value);
};
