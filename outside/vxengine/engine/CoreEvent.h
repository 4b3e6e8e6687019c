#pragma once
// vxengine::CoreEvent: one event of a player or of its subtitle service, with its error triple and its
// value record copied in bytes.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/vxengine/ComObject.h"
#include "outside/vxengine/engine/MediaProbe.h"

namespace vxengine {

// The picture of a Capture event.
class CaptureImage : public MZPlayer::ICaptureImage {
 public:
  explicit CaptureImage(RgbaImage image) : image_(std::move(image)) {}
  ~CaptureImage() override = default;
  MZC::HRESULT GetImageData(std::uint8_t** pixels, std::int32_t* stride, std::int64_t* byteCount) override;
  void FreeImageData() override;

 private:
  RgbaImage image_;
};

class CoreEvent : public ComObject<MZPlayer::ICoreEvent> {
 public:
  explicit CoreEvent(std::int32_t id) : id_(id) {}

  template <class Record>
  void setValue(const Record& record) {
    value_.resize(sizeof(Record));
    std::memcpy(value_.data(), &record, sizeof(Record));
  }
  void setError(std::int32_t module, std::int32_t major, std::int32_t detail) {
    module_ = module;
    major_ = major;
    detail_ = detail;
  }
  // Keeps what the value record points at alive as long as the event.
  void setCaptureImage(std::unique_ptr<CaptureImage> image) { image_ = std::move(image); }
  void setText(std::u32string text) { text_ = std::move(text); }
  const char32_t* text() const { return text_.c_str(); }

  std::int32_t GetEventId() override { return id_; }
  std::int32_t GetMajorError() override { return major_; }
  std::int32_t GetDetailCode() override { return detail_; }
  std::int32_t GetModule() override { return module_; }
  MZC::HRESULT GetValue(void* buffer, std::int32_t size) override;

 private:
  std::int32_t id_;
  std::int32_t module_ = 0;
  std::int32_t major_ = 0;
  std::int32_t detail_ = 0;
  std::vector<std::uint8_t> value_;
  std::unique_ptr<CaptureImage> image_;
  std::u32string text_;
};

}  // namespace vxengine
