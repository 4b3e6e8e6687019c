#pragma once
// pal::Color: an RGBA colour with components from 0 to 1 (not premultiplied), in the device RGB or the sRGB
// space. Both spaces draw the same here: the surfaces we draw on are taken to be sRGB.

#include <optional>
#include <string>

namespace pal {

enum class ColorSpace { DeviceRGB, SRGB };

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
  ColorSpace space = ColorSpace::DeviceRGB;
  bool operator==(const Color&) const = default;

  // Components are clamped to 0..1.
  static Color deviceRGB(double red, double green, double blue, double alpha = 1);
  static Color sRGB(double red, double green, double blue, double alpha = 1);
  // A grey: white 0 is black, 1 is white.
  static Color deviceWhite(double white, double alpha = 1);

  static Color clearColor();  // black with alpha 0
  static Color blackColor();
  static Color whiteColor();
  static Color grayColor();       // white 0.5
  static Color lightGrayColor();  // white 2/3
  static Color darkGrayColor();   // white 1/3
  static Color redColor();
  static Color greenColor();
  static Color blueColor();
  static Color yellowColor();
  static Color orangeColor();  // 1, 0.5, 0

  // The same colour with another alpha.
  Color withAlphaComponent(double alpha) const;
  // The colour in the other space; the numbers stay (the spaces are the same here).
  Color usingColorSpace(ColorSpace target) const;

  // Premultiplied 8-bit R, G, B, A as a surface stores them (rounded), for pixel comparisons in tests.
  struct Bytes {
    unsigned char r, g, b, a;
    bool operator==(const Bytes&) const = default;
  };
  Bytes premultipliedBytes() const;

  std::string toString() const;  // "sRGB 1 0 0 1"
};

}  // namespace pal
