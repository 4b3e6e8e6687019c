/*
 * Boxes the three volumes by position and reads them back in the same order; an array of another
 * length, such as two, gives zeros.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"

pal::Value ZNPPlayerVolumeRange::valueWithVolumeRange(const ZNPPlayerVolumeRange& range) {
  return pal::Array{range.minimum, range.maximum, range.extreme};
}

ZNPPlayerVolumeRange ZNPPlayerVolumeRange::volumeRangeValue(const pal::Value& value) {
  const pal::Array* parts = value.asArray();
  if (!parts || parts->size() != 3) {
    return {};
  }
  return {(*parts)[0].doubleValue(), (*parts)[1].doubleValue(), (*parts)[2].doubleValue()};
}
