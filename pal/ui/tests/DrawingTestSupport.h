#pragma once
// Helpers for the pixel tests of pal/ui: views that fill themselves with a colour, solid and patterned
// images, and pixel reads in base coordinates (points from the bottom-left).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pal/ui/Color.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/Image.h"
#include "pal/ui/View.h"

namespace pal::testing {

using Pixel = std::array<std::uint8_t, 4>;

inline Pixel bytes(const Color& c) {
  const Color::Bytes b = c.premultipliedBytes();
  return {b.r, b.g, b.b, b.a};
}

inline const Pixel kClear{0, 0, 0, 0};

// The pixel under the point (x, y) of an unflipped image of scale pixels per point.
inline Pixel pixelAtPoint(const Image& image, double x, double y, double scale = 1) {
  return image.pixelAt(int(x * scale), image.height() - 1 - int(y * scale));
}

class FilledView : public View {
 public:
  FilledView(Rect frame, Color color, bool flipped = false) : View(frame), color_(color), flipped_(flipped) {}
  bool isFlipped() const override { return flipped_; }
  void setColor(Color color) { color_ = color; }
  void drawRect(Rect dirty) override {
    ++drawCount;
    lastDirty = dirty;
    GraphicsContext* context = GraphicsContext::current();
    context->setFillColor(color_);
    context->fillRect(bounds());
  }
  int drawCount = 0;
  Rect lastDirty;

 private:
  Color color_;
  bool flipped_;
};

inline Ref<Image> solidImage(int width, int height, Color color) {
  const Color::Bytes b = color.premultipliedBytes();
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    pixels.insert(pixels.end(), {b.r, b.g, b.b, b.a});
  }
  return Image::makeWithPixels(width, height, std::size_t(width) * 4, pixels.data(), pixels.size());
}

// An image of 3 x 3 blocks of size block, each with its own colour (row-major from the visual top-left).
inline Ref<Image> ninePatchImage(int block, const std::array<Color, 9>& colors) {
  const int side = block * 3;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const Color::Bytes b = colors[std::size_t((y / block) * 3 + x / block)].premultipliedBytes();
      pixels.insert(pixels.end(), {b.r, b.g, b.b, b.a});
    }
  }
  return Image::makeWithPixels(side, side, std::size_t(side) * 4, pixels.data(), pixels.size());
}

}  // namespace pal::testing
