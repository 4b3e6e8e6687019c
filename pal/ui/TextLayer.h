#pragma once
// pal::TextLayer: a layer that draws a string from the visual top-left of its bounds, either plain text
// with the layer's font, size, colour and alignment, or an attributed string with its own attributes.

#include <optional>
#include <string>

#include "pal/ui/AttributedString.h"
#include "pal/ui/Layer.h"

namespace pal {

// The platform's alignment and truncation mode names.
namespace TextLayerAlignment {
inline constexpr const char* Natural = "natural";
inline constexpr const char* Left = "left";
inline constexpr const char* Right = "right";
inline constexpr const char* Center = "center";
inline constexpr const char* Justified = "justified";
}  // namespace TextLayerAlignment
namespace TextLayerTruncation {
inline constexpr const char* None = "none";
inline constexpr const char* Start = "start";
inline constexpr const char* Middle = "middle";
inline constexpr const char* End = "end";
}  // namespace TextLayerTruncation

class TextLayer : public Layer {
 public:
  static Ref<TextLayer> make();

  // Plain text; setting it drops an attributed string.
  void setString(std::string text);
  // An attributed string; it keeps its own font, colour and paragraph style.
  void setAttributedString(AttributedString text);
  const std::string& string() const;
  const std::optional<AttributedString>& attributedString() const { return attributed_; }

  // Font family and weight of plain text; its size is fontSize.
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  double fontSize() const { return fontSize_; }
  void setFontSize(double size) { fontSize_ = size > 0 ? size : fontSize_; }
  // White by default.
  Color foregroundColor() const { return foregroundColor_; }
  void setForegroundColor(Color color) { foregroundColor_ = color; }
  const std::string& alignmentMode() const { return alignmentMode_; }
  void setAlignmentMode(std::string mode) { alignmentMode_ = std::move(mode); }
  // Wrapped text breaks into lines at the bounds' width; otherwise each paragraph is one line, cut off or
  // truncated by truncationMode.
  bool isWrapped() const { return wrapped_; }
  void setWrapped(bool wrapped) { wrapped_ = wrapped; }
  const std::string& truncationMode() const { return truncationMode_; }
  void setTruncationMode(std::string mode) { truncationMode_ = std::move(mode); }

  // The size of the whole text, unwrapped.
  Size preferredFrameSize() const override;

  std::string className() const override { return "pal::TextLayer"; }

 protected:
  void drawInContext(GraphicsContext& context) override;

 private:
  AttributedString textToDraw() const;

  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::systemFont(36);
  double fontSize_ = 36;
  Color foregroundColor_ = Color::whiteColor();
  std::string alignmentMode_ = TextLayerAlignment::Natural;
  bool wrapped_ = false;
  std::string truncationMode_ = TextLayerTruncation::None;
};

}  // namespace pal
