/*
 * Hands out the picture and the value record that an event carries. Pixels are lent as a pointer
 * into the image, valid until FreeImageData or the image's destruction, while the record is copied
 * into the caller's buffer.
 */
#include "outside/vxengine/engine/CoreEvent.h"

namespace vxengine {

MZC::HRESULT CaptureImage::GetImageData(std::uint8_t** pixels,
                                        std::int32_t* stride,
                                        std::int64_t* byteCount) {
  if (!pixels || !byteCount)
    return MZC::MZ_E_POINTER;
  *pixels = nullptr;
  *byteCount = 0;
  if (stride)
    *stride = 0;
  if (image_.pixels.empty())
    return MZC::MZ_E_FAIL;
  *pixels = image_.pixels.data();
  *byteCount = static_cast<std::int64_t>(image_.pixels.size());
  // Four bytes per pixel without row padding: a width of 1920 gives 7680.
  if (stride)
    *stride = image_.width * 4;
  return MZC::MZ_OK;
}

void CaptureImage::FreeImageData() {
  image_.pixels.clear();
  image_.pixels.shrink_to_fit();
}

MZC::HRESULT CoreEvent::GetValue(void* buffer, std::int32_t size) {
  if (!buffer)
    return MZC::MZ_E_POINTER;
  if (value_.empty())
    return MZC::MZ_E_FAIL;
  // A larger buffer is accepted; bytes past the record stay untouched.
  if (size < 0 || static_cast<std::size_t>(size) < value_.size())
    return MZC::MZ_E_INVALIDARG;
  std::memcpy(buffer, value_.data(), value_.size());
  return MZC::MZ_OK;
}

}  // namespace vxengine
