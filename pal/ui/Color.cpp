/*
 * Builds colours from components, derives variants and turns them into bytes or text. The named
 * colours go through deviceWhite or deviceRGB, so they share the same clamping and are in the
 * device space.
 */
#include "pal/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace pal {

namespace {

double clamp01(double v) {
  // std::clamp would pass NaN through, since every comparison with it is false, so NaN is turned
  // into 0 first.
  return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

}  // namespace

Color Color::deviceRGB(double red, double green, double blue, double alpha) {
  return {clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha), ColorSpace::DeviceRGB};
}

Color Color::sRGB(double red, double green, double blue, double alpha) {
  return {clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha), ColorSpace::SRGB};
}

Color Color::deviceWhite(double white, double alpha) {
  return deviceRGB(white, white, white, alpha);
}

Color Color::clearColor() {
  return deviceWhite(0, 0);
}
Color Color::blackColor() {
  return deviceWhite(0);
}
Color Color::whiteColor() {
  return deviceWhite(1);
}
Color Color::grayColor() {
  return deviceWhite(0.5);
}
Color Color::lightGrayColor() {
  // As opaque bytes this is 170 in each colour channel, since 255 * 2/3 = 170.
  return deviceWhite(2.0 / 3.0);
}
Color Color::darkGrayColor() {
  return deviceWhite(1.0 / 3.0);
}
Color Color::redColor() {
  return deviceRGB(1, 0, 0);
}
Color Color::greenColor() {
  return deviceRGB(0, 1, 0);
}
Color Color::blueColor() {
  return deviceRGB(0, 0, 1);
}
Color Color::yellowColor() {
  return deviceRGB(1, 1, 0);
}
Color Color::orangeColor() {
  return deviceRGB(1, 0.5, 0);
}

Color Color::withAlphaComponent(double alpha) const {
  Color c = *this;
  c.alpha = clamp01(alpha);
  return c;
}

Color Color::usingColorSpace(ColorSpace target) const {
  Color c = *this;
  // Drawing is unaffected, but operator== compares the space too, so a converted colour is not
  // equal to its source when the space differs.
  c.space = target;
  return c;
}

Color::Bytes Color::premultipliedBytes() const {
  // Colour is scaled by alpha before rounding, and halves round up: red 1 with alpha 0.5 gives
  // 127.5 and so 128. Components must lie in 0..1 to fit a byte; the factories ensure that, direct
  // writes to the fields do not.
  auto byte = [this](double v) { return static_cast<unsigned char>(std::lround(v * alpha * 255)); };
  return {byte(red), byte(green), byte(blue), static_cast<unsigned char>(std::lround(alpha * 255))};
}

std::string Color::toString() const {
  std::ostringstream out;
  // The stream's default precision gives six significant digits, so 2/3 prints as 0.666667 and the
  // text does not restore the exact value.
  out << (space == ColorSpace::SRGB ? "sRGB " : "deviceRGB ") << red << ' ' << green << ' ' << blue << ' '
      << alpha;
  return out.str();
}

}  // namespace pal
