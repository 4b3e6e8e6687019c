#pragma once
// Shared by the adapter's source files only (MZRVortaPlayerAdapter*.cpp): the small conversions they all
// use and the engine service lookup.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"
#include "outside/vxengine/MZPlayerSDK.h"
#include "pal/foundation/StringUtils.h"

namespace mzr_adapter_internal {

// printf-style text for log lines.
inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) {
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  }
  va_end(args);
  return text;
}

inline std::u32string wide(const std::string& text) {
  return pal::utf32FromUtf8(text);
}

inline std::optional<std::string> stringFromWide(const char32_t* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return pal::utf8FromWideText(text);
}

inline std::string eventName(std::int32_t id) {
  return pal::utf8FromWideText(MZPlayer::ToStringW(static_cast<MZPlayer::VORTA_PLAYER_EVENT_ID>(id)));
}

// A float cut toward zero to a 32-bit integer, saturating (NaN gives 0).
inline std::int32_t truncatedInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// A float factor times a scale, cut to an integer as the factor is meant: a float holds 1.05 as
// 1.0499999523..., which would cut to 104, so a product within the float's own precision of an
// integer is that integer.
inline std::int32_t cutScaledFactor(float factor, double scale) {
  const double value = static_cast<double>(factor) * scale;
  const double nearest = std::round(value);
  const double precision = std::fabs(value) * std::numeric_limits<float>::epsilon();
  return truncatedInt32(std::fabs(value - nearest) <= precision ? nearest : value);
}

inline std::int32_t clampedInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The three-part error an event carries, or null.
inline pal::Ref<pal::Error> eventError(MZPlayer::ICoreEvent* event) {
  const std::int32_t major = event->GetMajorError();
  if (major == 0) {
    return nullptr;
  }
  return MZRError::errorWithDomain(MZRPlayerErrorDomain, event->GetModule(),
                                   std::llabs(static_cast<long long>(major)), event->GetDetailCode());
}

inline pal::Ref<pal::Error> vortaPlayerError(std::int64_t code, const std::string& message) {
  return pal::Error::make(ZNPVortaPlayerErrorDomain, code, {{ZNPErrorMessageKey, message}});
}

// Leading decimal digits as an integer (0 without any), as a number's integer value reads a text.
inline std::int32_t leadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace mzr_adapter_internal

template <class Service>
MZC::ComPtr<Service> MZRVortaPlayerAdapter::service(const MZC::GUID& iid, MZC::HRESULT* result) const {
  MZC::ComPtr<Service> found;
  MZC::HRESULT hr = MZC::MZ_E_UNEXPECTED;
  if (vortaPlayer_) {
    hr = vortaPlayer_->GetService(MZPlayer::PLAYER_CTRL_SERVICE, iid, found.putVoid());
  }
  if (result) {
    *result = hr;
  }
  if (hr < 0) {
    found.reset();
  }
  return found;
}
