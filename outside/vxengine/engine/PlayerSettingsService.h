/*
 * Passes one player's settings on to a PlayerCore shared with the player object and its other
 * services. The class keeps no setting of its own, so several objects over one core work on the
 * same state, and VortaPlayer::GetService can make a new one at each call. The getters that take
 * pointers answer an HRESULT and leave the value in the pointed-to place.
 */
#pragma once
// vxengine::PlayerSettingsService: rate, resize mode, picture values, rotation, flips, enhancement and
// the picture transform of one player, each checked and then set on libmpv.

#include <memory>

#include "outside/vxengine/ComObject.h"
#include "outside/vxengine/engine/PlayerCore.h"

namespace vxengine {

class PlayerSettingsService : public ComObject<MZPlayer::IPlayerSettings> {
 public:
  explicit PlayerSettingsService(std::shared_ptr<PlayerCore> core) : core_(std::move(core)) {}

  MZC::HRESULT SetSpeedRate(float rate) override;
  MZC::HRESULT SetVideoResizeMode(std::int32_t mode) override;
  std::int32_t GetVideoResizeMode() override;
  MZC::HRESULT SetSkipType(bool skipOpening, bool skipEnding) override;
  MZC::HRESULT SetBrightness(std::int32_t value) override;
  MZC::HRESULT SetContrast(std::int32_t value) override;
  MZC::HRESULT SetSaturation(std::int32_t value) override;
  MZC::HRESULT SetHue(std::int32_t value) override;
  MZC::HRESULT RotateClockwise() override;
  MZC::HRESULT RotateAntiClockwise() override;
  MZC::HRESULT FlipHorizontal() override;
  MZC::HRESULT FlipVertical() override;
  MZC::HRESULT EnhancePicturePerformance(bool enhance, bool animated) override;
  MZC::HRESULT SetMatrix(std::uint32_t matrix) override;
  MZC::HRESULT ResetMatrix() override;
  std::uint32_t GetMatrix() override;
  std::int32_t IsPicturePerformanceEnhanced() override;
  MZC::HRESULT GetSpeedRate(float* rate) override;
  MZC::HRESULT GetPictureValues(std::int32_t* brightness,
                                std::int32_t* contrast,
                                std::int32_t* saturation,
                                std::int32_t* hue) override;
  MZC::HRESULT GetRotation(std::int32_t* degrees) override;

 private:
  // The pointer-to-member picks which PictureColour field is meant, so one body can serve
  // brightness, contrast, saturation and hue.
  MZC::HRESULT setPicture(std::int32_t PlayerCore::PictureColour::*value, std::int32_t to);
  MZC::HRESULT rotateBy(std::int64_t degrees);

  // Shared ownership: the core object stays in memory while a host still holds this service, even
  // after the player was released.
  std::shared_ptr<PlayerCore> core_;
};

}  // namespace vxengine
