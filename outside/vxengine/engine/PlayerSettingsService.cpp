/*
 * Turns the host's speed, resize, colour, rotation and flip calls into settings of the shared
 * PlayerCore. Speed and resize mode are read and written as libmpv properties inside withMpv,
 * which answers MZ_E_UNEXPECTED when the player isn't alive. Colour, turn, flips and enhancement
 * go through the core's own setters, because the core keeps that state beside libmpv's filter
 * chain. The service caches nothing, so each getter asks the core or libmpv again.
 */
#include "outside/vxengine/engine/PlayerSettingsService.h"

#include <mpv/client.h>

#include <cmath>

#include "outside/vxengine/engine/PlayerCore.h"

namespace vxengine {
namespace {

// Layout of the matrix word: the low two bits count clockwise quarter turns, the next two are the
// flips. For example, 0x6 is a 180 degree turn with a horizontal flip.
constexpr std::uint32_t kRotationMask = 0x3;
constexpr std::uint32_t kHorizontalFlipBit = 0x4;
constexpr std::uint32_t kVerticalFlipBit = 0x8;

// Resize modes as libmpv options: fit keeps the aspect ratio with bars, fill crops, stretch distorts.
struct ResizeMode {
  const char* keepAspect;
  double panScan;
};
// Indexed by the host's mode number (0 fit, 1 fill, 2 stretch), so the order here must agree with
// the range check in SetVideoResizeMode and the mapping in GetVideoResizeMode.
constexpr ResizeMode kResizeModes[] = {{"yes", 0.0}, {"yes", 1.0}, {"no", 0.0}};

// libmpv reports errors as negative codes; zero and above count as success.
MZC::HRESULT result(int mpvError) {
  return mpvError < 0 ? MZC::MZ_E_FAIL : MZC::MZ_OK;
}

}  // namespace

MZC::HRESULT PlayerSettingsService::SetSpeedRate(float rate) {
  // NaN fails both range comparisons, so only the isfinite test keeps it out.
  if (!std::isfinite(rate) || rate < 0.01f || rate > 100.0f)
    return MZC::MZ_E_INVALIDARG;
  return core_->withMpv([rate](mpv_handle* mpv) {
    // MPV_FORMAT_DOUBLE makes libmpv read a double through the pointer, so the float is widened
    // first.
    double value = rate;
    return result(mpv_set_property(mpv, "speed", MPV_FORMAT_DOUBLE, &value));
  });
}

MZC::HRESULT PlayerSettingsService::GetSpeedRate(float* rate) {
  if (!rate)
    return MZC::MZ_E_POINTER;
  return core_->withMpv([rate](mpv_handle* mpv) {
    // Starts at 0 so that a failed read stores 0 rather than an indeterminate value.
    double value = 0;
    const int rc = mpv_get_property(mpv, "speed", MPV_FORMAT_DOUBLE, &value);
    *rate = static_cast<float>(value);
    return result(rc);
  });
}

MZC::HRESULT PlayerSettingsService::SetVideoResizeMode(std::int32_t mode) {
  if (mode < 0 || mode > 2)
    return MZC::MZ_E_INVALIDARG;
  return core_->withMpv([mode](mpv_handle* mpv) {
    double panScan = kResizeModes[mode].panScan;
    if (mpv_set_property_string(mpv, "keepaspect", kResizeModes[mode].keepAspect) < 0)
      return MZC::MZ_E_FAIL;
    return result(mpv_set_property(mpv, "panscan", MPV_FORMAT_DOUBLE, &panScan));
  });
}

// The mode and a failing HRESULT share the return value, so callers must check for failure before
// using it as a mode.
std::int32_t PlayerSettingsService::GetVideoResizeMode() {
  std::int32_t mode = 0;
  const MZC::HRESULT hr = core_->withMpv([&mode](mpv_handle* mpv) {
    int keepAspect = 1;
    double panScan = 0;
    if (mpv_get_property(mpv, "keepaspect", MPV_FORMAT_FLAG, &keepAspect) < 0 ||
        mpv_get_property(mpv, "panscan", MPV_FORMAT_DOUBLE, &panScan) < 0) {
      return MZC::MZ_E_FAIL;
    }
    // With the aspect ratio off, panscan is ignored. Otherwise 1.0 gives 1 and 0.3 gives 0.
    mode = !keepAspect ? 2 : panScan > 0.5 ? 1 : 0;
    return MZC::MZ_OK;
  });
  return MZC::MZ_FAILED(hr) ? hr : mode;
}

MZC::HRESULT PlayerSettingsService::SetSkipType(bool, bool) {
  // Local media carries no opening or ending marks, so there is nothing to skip.
  return MZC::MZ_E_NOTIMPL;
}

// The member pointer picks the colour field, so the four setters share one range check.
MZC::HRESULT PlayerSettingsService::setPicture(std::int32_t PlayerCore::PictureColour::*value,
                                               std::int32_t to) {
  if (to < -100 || to > 100)
    return MZC::MZ_E_INVALIDARG;
  return core_->setColour(value, to);
}

MZC::HRESULT PlayerSettingsService::SetBrightness(std::int32_t value) {
  return setPicture(&PlayerCore::PictureColour::brightness, value);
}
MZC::HRESULT PlayerSettingsService::SetContrast(std::int32_t value) {
  return setPicture(&PlayerCore::PictureColour::contrast, value);
}
MZC::HRESULT PlayerSettingsService::SetSaturation(std::int32_t value) {
  return setPicture(&PlayerCore::PictureColour::saturation, value);
}
MZC::HRESULT PlayerSettingsService::SetHue(std::int32_t value) {
  return setPicture(&PlayerCore::PictureColour::hue, value);
}

MZC::HRESULT PlayerSettingsService::GetPictureValues(std::int32_t* brightness,
                                                     std::int32_t* contrast,
                                                     std::int32_t* saturation,
                                                     std::int32_t* hue) {
  if (!brightness || !contrast || !saturation || !hue)
    return MZC::MZ_E_POINTER;
  // The handle goes unused; withMpv is there so that a player that isn't alive answers an error
  // and leaves the outputs unwritten.
  return core_->withMpv([&](mpv_handle*) {
    const PlayerCore::PictureColour colour = core_->colour();
    *brightness = colour.brightness;
    *contrast = colour.contrast;
    *saturation = colour.saturation;
    *hue = colour.hue;
    return MZC::MZ_OK;
  });
}

// setRotation brings the sum into range: 270 + 90 becomes 0, and 0 - 90 becomes 270.
MZC::HRESULT PlayerSettingsService::rotateBy(std::int64_t degrees) {
  return core_->setRotation(core_->rotation() + degrees);
}

MZC::HRESULT PlayerSettingsService::RotateClockwise() {
  return rotateBy(90);
}
MZC::HRESULT PlayerSettingsService::RotateAntiClockwise() {
  return rotateBy(-90);
}

MZC::HRESULT PlayerSettingsService::GetRotation(std::int32_t* degrees) {
  if (!degrees)
    return MZC::MZ_E_POINTER;
  // Only a player with its libmpv answers, as for the other settings.
  return core_->withMpv([this, degrees](mpv_handle*) {
    *degrees = static_cast<std::int32_t>(core_->rotation());
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerSettingsService::FlipHorizontal() {
  // setFilters takes all three states at once, so the current ones are read first and the other
  // two passed back unchanged.
  bool h = false, v = false, e = false;
  core_->filters(h, v, e);
  return core_->setFilters(!h, v, e);
}

MZC::HRESULT PlayerSettingsService::FlipVertical() {
  bool h = false, v = false, e = false;
  core_->filters(h, v, e);
  return core_->setFilters(h, !v, e);
}

MZC::HRESULT PlayerSettingsService::EnhancePicturePerformance(bool enhance, bool) {
  bool h = false, v = false, e = false;
  core_->filters(h, v, e);
  return core_->setFilters(h, v, enhance);
}

std::int32_t PlayerSettingsService::IsPicturePerformanceEnhanced() {
  std::int32_t enhanced = 0;
  // Looks for the filter's label in libmpv's actual chain rather than asking the core for its
  // flag.
  const MZC::HRESULT hr = core_->withMpv([&enhanced](mpv_handle* mpv) {
    char* chain = mpv_get_property_string(mpv, "vf");
    if (!chain)
      return MZC::MZ_E_FAIL;
    enhanced = std::string(chain).find("@enhance") != std::string::npos ? 1 : 0;
    // libmpv allocated the string, so it must go back through mpv_free.
    mpv_free(chain);
    return MZC::MZ_OK;
  });
  return MZC::MZ_FAILED(hr) ? hr : enhanced;
}

MZC::HRESULT PlayerSettingsService::SetMatrix(std::uint32_t matrix) {
  // Bits outside the layout are refused before anything changes.
  if (matrix & ~(kRotationMask | kHorizontalFlipBit | kVerticalFlipBit))
    return MZC::MZ_E_INVALIDARG;
  // For example, 0xB holds 3 quarter turns, so 270 degrees, plus the vertical flip.
  const MZC::HRESULT hr = core_->setRotation(static_cast<std::int64_t>(matrix & kRotationMask) * 90);
  if (MZC::MZ_FAILED(hr))
    return hr;
  // Only the enhancement is kept from the current state; both flips come from the matrix.
  bool h = false, v = false, e = false;
  core_->filters(h, v, e);
  return core_->setFilters(matrix & kHorizontalFlipBit, matrix & kVerticalFlipBit, e);
}

// Clears the turn and both flips, but leaves enhancement and colours alone.
MZC::HRESULT PlayerSettingsService::ResetMatrix() {
  return SetMatrix(0);
}

std::uint32_t PlayerSettingsService::GetMatrix() {
  std::uint32_t matrix = 0;
  core_->withMpv([this, &matrix](mpv_handle* mpv) {
    // Reverses SetMatrix: 270 / 90 gives 3 in the low bits.
    matrix = static_cast<std::uint32_t>((core_->rotation() / 90) & kRotationMask);
    if (char* chain = mpv_get_property_string(mpv, "vf")) {
      const std::string text(chain);
      mpv_free(chain);
      if (text.find("@hflip") != std::string::npos)
        matrix |= kHorizontalFlipBit;
      if (text.find("@vflip") != std::string::npos)
        matrix |= kVerticalFlipBit;
    }
    return MZC::MZ_OK;
  });
  return matrix;
}

}  // namespace vxengine
