// The adapter's picture settings: colour values, turns and flips, the transform and the enhancement.

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"

#include <mutex>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterInternal.h"

using MZC::HRESULT;
using namespace mzr_adapter_internal;

namespace {

// Bound on both sides of a picture value: 250 is cut to 100, -250 to -100, and 40 passes
// unchanged.
constexpr std::int64_t kPictureValueLimit = 100;

}  // namespace

// ---- Picture ----

bool MZRVortaPlayerAdapter::setPictureValue(std::int64_t value,
                                            std::int64_t MZRVortaPlayerSettings::*field,
                                            HRESULT (MZPlayer::IPlayerSettings::*set)(std::int32_t),
                                            const char* name) {
  // The cut is made in 64 bits, before the cast to 32. Cast first, 4294967297 would wrap to 1
  // instead of ending at 100.
  const std::int64_t clamped = std::clamp(value, -kPictureValueLimit, kPictureValueLimit);
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  // A missing service and a negative result take the same way out. settings_ is not touched there,
  // so the getters go on returning the last value the engine accepted.
  if (!settings || ((settings.get())->*set)(static_cast<std::int32_t>(clamped)) < 0) {
    ZNP_LOG(ZNPLogLevelWarning, format("'%s' can not set %s because of invalid playerSettings handler.",
                                       logName().c_str(), name));
    return false;
  }
  // Locked only now, so mutex_ is not held during the engine call. The cut value is stored, not
  // the one the caller passed.
  std::lock_guard lock(mutex_);
  settings_.*field = clamped;
  return true;
}

// The result of setPictureValue is dropped here and in the three setters below. A caller learns of
// a refusal only from the log, or by reading the value back and finding it unchanged.
void MZRVortaPlayerAdapter::setBrightness(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::brightness, &MZPlayer::IPlayerSettings::SetBrightness,
                  "brightness");
}

void MZRVortaPlayerAdapter::setContrast(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::contrast, &MZPlayer::IPlayerSettings::SetContrast,
                  "contrast");
}

void MZRVortaPlayerAdapter::setSaturation(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::saturation, &MZPlayer::IPlayerSettings::SetSaturation,
                  "saturation");
}

void MZRVortaPlayerAdapter::setHue(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::hue, &MZPlayer::IPlayerSettings::SetHue, "hue");
}

// Reads the adapter's own copy and does not ask the engine. After an accepted setBrightness(250)
// it returns 100.
std::int64_t MZRVortaPlayerAdapter::brightness() const {
  std::lock_guard lock(mutex_);
  return settings_.brightness;
}

std::int64_t MZRVortaPlayerAdapter::contrast() const {
  std::lock_guard lock(mutex_);
  return settings_.contrast;
}

std::int64_t MZRVortaPlayerAdapter::saturation() const {
  std::lock_guard lock(mutex_);
  return settings_.saturation;
}

std::int64_t MZRVortaPlayerAdapter::hue() const {
  std::lock_guard lock(mutex_);
  return settings_.hue;
}

// Runs one parameterless engine call, chosen by member pointer, for the turns and flips. Unlike
// setPictureValue it stores nothing in settings_, so the adapter keeps no record of the steps
// made.
bool MZRVortaPlayerAdapter::applyPictureStep(HRESULT (MZPlayer::IPlayerSettings::*step)(),
                                             const char* failureText) {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings || ((settings.get())->*step)() < 0) {
    ZNP_LOG(ZNPLogLevelWarning, format("'%s' %s", logName().c_str(), failureText));
    return false;
  }
  return true;
}

// The text passed here and in the next three methods is the rest of the log sentence that
// applyPictureStep starts with the adapter's name. It is logged both for a missing service and for
// a step the engine refuses.
bool MZRVortaPlayerAdapter::clockwiseRotate() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::RotateClockwise,
                          "can not get clock wise roration because of invalid playerSettings handler.");
}

bool MZRVortaPlayerAdapter::AntiClockwiseRotate() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::RotateAntiClockwise,
                          "can not get anti clock wise rotation because of invalid playerSettings handler.");
}

bool MZRVortaPlayerAdapter::horizontalFlip() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::FlipHorizontal,
                          "can not get horizontal flip because of invalid playerSettings handler.");
}

bool MZRVortaPlayerAdapter::verticalFlip() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::FlipVertical,
                          "can not get vertical flip because of invalid playerSettings handler.");
}

// The flags go straight to the engine and no copy is kept; picturePerformanceEnhanced() asks the
// engine again.
bool MZRVortaPlayerAdapter::enhancePicturePerformance(bool enhance, bool animated) {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings || settings->EnhancePicturePerformance(enhance, animated) < 0) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get picture performance because of invalid playerSettings handler.");
    return false;
  }
  return true;
}

// An empty optional means reset, which differs from a matrix of 0: that one is sent through
// SetMatrix.
bool MZRVortaPlayerAdapter::setMatrixValue(const std::optional<std::uint64_t>& matrix) {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  // A missing service is given an error code of its own, so that the single check below covers it
  // along with a refused set or reset. The cast keeps the low 32 bits of the matrix: 0x100000002
  // is sent as 2.
  const HRESULT result = !settings ? MZC::MZ_E_UNEXPECTED
                         : matrix  ? settings->SetMatrix(static_cast<std::uint32_t>(*matrix))
                                   : settings->ResetMatrix();
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not set matrix because of invalid playerSettings handler.");
    return false;
  }
  return true;
}

// Empty only when the service is missing. Whatever number the engine returns, 0 included, is
// passed on as a value.
std::optional<std::uint32_t> MZRVortaPlayerAdapter::matrixValue() const {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get matrix because of invalid playerSettings handler.");
    return std::nullopt;
  }
  return settings->GetMatrix();
}

// False stands both for "not enhanced" and for a missing service; only the second leaves a warning
// in the log.
bool MZRVortaPlayerAdapter::picturePerformanceEnhanced() const {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() +
                "' can not get picture performance enhanced because of invalid playerSettings handler.");
    return false;
  }
  // Only the low byte of the answer counts: 0x100 gives false, 0x101 gives true.
  return (settings->IsPicturePerformanceEnhanced() & 0xFF) != 0;
}
