/*
 * Turns checked buffers and PNG files into tightly packed bitmaps, and pairs a bitmap with an
 * optional picture of twice its size. That picture is either handed over directly or kept as a
 * path and decoded on request; one mutex guards both forms, and setting one discards the other.
 * The size and pixels do not change after construction, so they are read without the lock.
 */
#include "pal/ui/Image.h"

#include <cstring>
#include <string>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/FileUtils.h"
#include "pal/ui/PNGCodec.h"

namespace pal {

// Does not compare the buffer's size with the dimensions; callers must pass width * height * 4
// bytes, as makeWithPixels does.
Image::Image(PrivateTag, int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

Ref<Image> Image::makeWithPixels(std::int64_t width,
                                 std::int64_t height,
                                 std::size_t stride,
                                 const std::uint8_t* pixels,
                                 std::size_t byteCount) {
  if (pixels == nullptr || width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
    return nullptr;
  }
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  if (stride < row) {
    return nullptr;
  }
  // stride * (height - 1) + row, without overflow: height - 1 < 2^15 and stride <= byteCount.
  if (stride > byteCount) {
    // A single row never steps by the stride, so it may exceed the buffer: width 2, stride 16 and
    // 8 bytes are accepted.
    return height == 1 && row <= byteCount
               ? std::make_shared<Image>(PrivateTag{}, static_cast<int>(width), 1,
                                         std::vector<std::uint8_t>(pixels, pixels + row))
               : nullptr;
  }
  const std::size_t rows = static_cast<std::size_t>(height);
  // Here byteCount is at least stride, which is at least row, so the subtraction cannot wrap. With
  // row 8, stride 12 and 3 rows, 32 bytes pass (24 / 12 = 2) and 31 fail (23 / 12 = 1).
  if ((rows - 1) > (byteCount - row) / stride) {
    return nullptr;
  }
  std::vector<std::uint8_t> copy(row * rows);
  // Copying row by row drops the padding, which lets pixelAt find a row by width alone.
  for (std::size_t y = 0; y < rows; ++y) {
    std::memcpy(copy.data() + y * row, pixels + y * stride, row);
  }
  return std::make_shared<Image>(PrivateTag{}, static_cast<int>(width), static_cast<int>(height),
                                 std::move(copy));
}

Ref<Image> Image::contentsOfFile(const std::filesystem::path& path) {
  const auto bytes = FileUtils::readFile(path);
  return bytes && !bytes->empty() ? PNGCodec::decode(bytes->data(), bytes->size()) : nullptr;
}

Ref<Image> Image::imageNamed(std::string_view name) {
  const Ref<Bundle> bundle = Bundle::mainBundle();
  const auto path = bundle->pathForResource(name, "png");
  Ref<Image> image = path ? contentsOfFile(*path) : nullptr;
  if (image) {
    if (auto doublePath = bundle->pathForResource(std::string(name) + "@2x", "png")) {
      image->setDoubleResolutionFile(std::move(*doublePath));
    }
  }
  return image;
}

bool Image::setDoubleResolution(Ref<const Image> image) {
  // Null passes this check and removes the picture, along with any file still to be read.
  if (image && (image->width() != 2 * width_ || image->height() != 2 * height_)) {
    return false;
  }
  std::lock_guard lock(doubleResolutionMutex_);
  doubleResolution_ = std::move(image);
  doubleResolutionFile_.reset();
  return true;
}

void Image::setDoubleResolutionFile(std::filesystem::path path) {
  std::lock_guard lock(doubleResolutionMutex_);
  doubleResolution_ = nullptr;
  doubleResolutionFile_ = std::move(path);
}

Ref<const Image> Image::doubleResolution() const {
  std::lock_guard lock(doubleResolutionMutex_);
  // The file is decoded while the lock is held, so callers arriving together wait for one read.
  // The path is cleared whatever the result, so a file that fails or has the wrong size is not
  // tried again.
  if (doubleResolutionFile_) {
    Ref<const Image> read = contentsOfFile(*doubleResolutionFile_);
    doubleResolutionFile_.reset();
    if (read && read->width() == 2 * width_ && read->height() == 2 * height_) {
      doubleResolution_ = std::move(read);
    }
  }
  return doubleResolution_;
}

std::array<std::uint8_t, 4> Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw RangeException("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                         std::to_string(width_) + " x " + std::to_string(height_) + " image.");
  }
  // Widened before multiplying: the largest image has 32768 * 32768 * 4 = 4294967296 bytes, too
  // many for an int.
  const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::string Image::description() const {
  return Object::description() + " " + std::to_string(width_) + " x " + std::to_string(height_);
}

}  // namespace pal
