/*
 * Packs a rate range into a two-element array, minimum first, and unpacks it by position, so both
 * functions must agree on that order.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerRateRange.h"

pal::Value ZNPPlayerRateRange::valueWithRateRange(const ZNPPlayerRateRange& range) {
  return pal::Array{range.minimum, range.maximum};
}

ZNPPlayerRateRange ZNPPlayerRateRange::rateRangeValue(const pal::Value& value) {
  const pal::Array* parts = value.asArray();
  if (!parts || parts->size() != 2) {
    return {};
  }
  return {(*parts)[0].doubleValue(), (*parts)[1].doubleValue()};
}
