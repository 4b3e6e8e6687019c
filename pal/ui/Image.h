#pragma once
// pal::Image: a bitmap of premultiplied RGBA pixels (bytes R, G, B, A, rows top first), made only from a
// pixel buffer whose size has been checked against the dimensions it claims. Its width and height are also
// its size in points; it may carry the same picture at twice the pixels, which drawing uses where a point
// covers more than one pixel (a backing scale of 2), so it stays sharp there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "pal/foundation/Object.h"

namespace pal {

class Image : public Object {
 public:
  // Largest width or height accepted; keeps width * height * 4 far from overflowing.
  static constexpr std::int64_t kMaxDimension = 32768;

  // Copies width x height pixels of 4 bytes from rows of `stride` bytes. Nothing (null) when a dimension is
  // not in 1..kMaxDimension, the stride is shorter than a row, or the buffer holds fewer than
  // stride * (height - 1) + width * 4 bytes.
  static Ref<Image> makeWithPixels(std::int64_t width,
                                   std::int64_t height,
                                   std::size_t stride,
                                   const std::uint8_t* pixels,
                                   std::size_t byteCount);

  // The PNG file decoded; nothing when it is missing or not a PNG.
  static Ref<Image> contentsOfFile(const std::filesystem::path& path);
  // The main bundle's "<name>.png", with "<name>@2x.png" beside it as its double-resolution picture when
  // there is one; nothing when the 1x file is missing or unreadable.
  static Ref<Image> imageNamed(std::string_view name);

  int width() const { return width_; }
  int height() const { return height_; }
  // width * 4 bytes per row, rows top first.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // The R, G, B, A bytes at column x of row y (0, 0 is the top left); throws RangeException outside.
  std::array<std::uint8_t, 4> pixelAt(int x, int y) const;

  // The same picture at exactly twice the width and height, or null. Another size is not taken (it would
  // be drawn distorted): answers whether it was.
  bool setDoubleResolution(Ref<const Image> image);
  // The same, from a PNG file read the first time the picture is asked for: most screens draw at one pixel
  // a point and never need it, and decoding a large one at start-up costs tens of milliseconds. A file
  // that cannot be read, or is not exactly twice the size, gives none.
  void setDoubleResolutionFile(std::filesystem::path path);
  Ref<const Image> doubleResolution() const;

  std::string className() const override { return "pal::Image"; }
  std::string description() const override;

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  Image(PrivateTag, int width, int height, std::vector<std::uint8_t> pixels);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  mutable std::mutex doubleResolutionMutex_;
  mutable Ref<const Image> doubleResolution_;
  mutable std::optional<std::filesystem::path> doubleResolutionFile_;  // read at the first ask
};

}  // namespace pal
