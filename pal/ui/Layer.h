#pragma once
// pal::Layer: a rectangle with a background, rounded corners, a border, an image as contents and
// sublayers, composited with an opacity. A layer's coordinates have y growing upwards unless it is
// geometry-flipped; its frame is placed in its superlayer by position and anchor point.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/Color.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Image.h"

namespace pal {

class GraphicsContext;

// The platform's twelve contents gravities. Top and bottom name the larger and smaller y of the layer's
// own coordinates, so in a geometry-flipped layer "top" lies at the visual bottom, as on the platform.
namespace ContentsGravity {
inline constexpr const char* Center = "center";
inline constexpr const char* Top = "top";
inline constexpr const char* Bottom = "bottom";
inline constexpr const char* Left = "left";
inline constexpr const char* Right = "right";
inline constexpr const char* TopLeft = "topLeft";
inline constexpr const char* TopRight = "topRight";
inline constexpr const char* BottomLeft = "bottomLeft";
inline constexpr const char* BottomRight = "bottomRight";
inline constexpr const char* Resize = "resize";
inline constexpr const char* ResizeAspect = "resizeAspect";
inline constexpr const char* ResizeAspectFill = "resizeAspectFill";
}  // namespace ContentsGravity

// Which parts of a layer follow its superlayer's size (same bits as views').
enum LayerAutoresizingMask : unsigned {
  LayerNotSizable = 0,
  LayerMinXMargin = 1,
  LayerWidthSizable = 2,
  LayerMaxXMargin = 4,
  LayerMinYMargin = 8,
  LayerHeightSizable = 16,
  LayerMaxYMargin = 32,
};

class Layer : public Object {
 public:
  static Ref<Layer> make();
  Layer() = default;
  ~Layer() override;

  Rect bounds() const { return bounds_; }
  // A new size resizes the sublayers by their autoresizing masks.
  void setBounds(Rect bounds);
  Point position() const { return position_; }
  void setPosition(Point position) { position_ = position; }
  // The point of the bounds, in units of its size, that sits at position; (0.5, 0.5) by default.
  Point anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(Point anchor) { anchorPoint_ = anchor; }
  // The rectangle in the superlayer: from position, anchor point and bounds size.
  Rect frame() const;
  void setFrame(Rect frame);
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool isGeometryFlipped() const { return geometryFlipped_; }
  void setGeometryFlipped(bool flipped) { geometryFlipped_ = flipped; }

  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius < 0 ? 0 : radius; }
  // Clips contents and sublayers to the bounds, with the corner radius.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
  // The border is drawn inside the bounds, over the sublayers.
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width < 0 ? 0 : width; }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color color) { borderColor_ = color; }
  // 0 to 1; the layer and its sublayers are composited as one at this opacity.
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  const Ref<Image>& contents() const { return contents_; }
  void setContents(Ref<Image> image) { contents_ = std::move(image); }
  const std::string& contentsGravity() const { return contentsGravity_; }
  // An unknown name is kept and draws as "resize".
  void setContentsGravity(std::string gravity) { contentsGravity_ = std::move(gravity); }
  // Pixels of contents per point.
  double contentsScale() const { return contentsScale_; }
  void setContentsScale(double scale) { contentsScale_ = scale > 0 ? scale : 1; }
  // Where the contents go in the bounds for the gravity (the image's size in points is its pixel size over
  // contentsScale).
  Rect contentsRect(Size imageSizeInPoints) const;

  // Sublayers from back to front.
  const std::vector<Ref<Layer>>& sublayers() const { return sublayers_; }
  Layer* superlayer() const { return superlayer_; }
  // Each of these first takes the layer out of its previous superlayer. Adding nullptr, this layer or one
  // of its ancestors throws pal::InvalidArgumentException.
  void addSublayer(const Ref<Layer>& layer);
  // An index past the end appends.
  void insertSublayerAtIndex(const Ref<Layer>& layer, std::size_t index);
  // A sibling that is not a sublayer of this layer puts the layer at the back (below) or front (above).
  void insertSublayerBelow(const Ref<Layer>& layer, const Layer* sibling);
  void insertSublayerAbove(const Ref<Layer>& layer, const Layer* sibling);
  void removeFromSuperlayer();

  bool needsDisplay() const { return needsDisplay_; }
  void setNeedsDisplay() { needsDisplay_ = true; }

  // The smallest frame size that shows the layer's own content; the bounds size by default.
  virtual Size preferredFrameSize() const;

  // Draws the layer and its sublayers into the context, whose user space is this layer's coordinates.
  void renderInContext(GraphicsContext& context);
  // As renderInContext, with hooks for a view backed by the layer: drawContent runs after the contents
  // image (where the view draws itself) and drawAbove after the sublayers, before the border (subviews).
  void render(GraphicsContext& context,
              const std::function<void(GraphicsContext&)>& drawContent,
              const std::function<void(GraphicsContext&)>& drawAbove);

  std::string className() const override { return "pal::Layer"; }

 protected:
  // Draws the layer's own content over the background and contents (gradients, text); nothing by default.
  virtual void drawInContext(GraphicsContext& context);

 private:
  void insertAt(const Ref<Layer>& layer, std::size_t index);
  void insertRelative(const Ref<Layer>& layer, const Layer* sibling, bool above);
  void renderSublayer(GraphicsContext& context, Layer& sublayer);

  Rect bounds_;
  Point position_;
  Point anchorPoint_{0.5, 0.5};
  unsigned autoresizingMask_ = LayerNotSizable;
  bool geometryFlipped_ = false;
  std::optional<Color> backgroundColor_;
  double cornerRadius_ = 0;
  bool masksToBounds_ = false;
  double borderWidth_ = 0;
  Color borderColor_ = Color::blackColor();
  double opacity_ = 1;
  bool hidden_ = false;
  Ref<Image> contents_;
  std::string contentsGravity_ = ContentsGravity::Resize;
  double contentsScale_ = 1;
  std::vector<Ref<Layer>> sublayers_;
  Layer* superlayer_ = nullptr;  // cleared by the superlayer when it lets go or is destroyed
  bool needsDisplay_ = false;
};

}  // namespace pal
