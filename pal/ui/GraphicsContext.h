#pragma once
// pal::GraphicsContext: the drawing state views draw with, over a Cairo context. User space is a view's
// bounds coordinates: y grows upwards unless the context is flipped. Fill and stroke colours and the
// compositing operation are part of the state that save and restore keep.

#include <cairo.h>

#include <memory>
#include <optional>
#include <vector>

#include "pal/ui/Color.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Image.h"

namespace pal {

// The platform's numbering of compositing operations.
enum class CompositingOperation {
  Clear = 0,
  Copy = 1,
  SourceOver = 2,
  SourceIn = 3,
  SourceOut = 4,
  SourceAtop = 5,
  DestinationOver = 6,
  DestinationIn = 7,
  DestinationOut = 8,
  DestinationAtop = 9,
  XOR = 10,
  PlusLighter = 13,
};

class GraphicsContext {
 public:
  // Draws through cr, which the context references for its life. User space is cr's.
  explicit GraphicsContext(cairo_t* cr);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // A context on a new transparent bitmap of size points at scale pixels per point (size rounded up to
  // whole pixels; at least 1 x 1). User space: points, origin at the bottom-left, y up.
  static std::unique_ptr<GraphicsContext> makeBitmap(Size size, double scale = 1);

  cairo_t* cairo() const { return cr_; }
  // The bitmap drawn so far, for contexts on image surfaces; nullptr otherwise.
  Ref<Image> makeImage() const;

  // The context views draw into during a display pass (nullptr outside one). Main thread only.
  static GraphicsContext* current();
  // Makes a context current for the scope's life, restoring the previous one after.
  class CurrentScope {
   public:
    explicit CurrentScope(GraphicsContext& context);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    GraphicsContext* previous_;
  };

  void saveGraphicsState();
  // Unbalanced restores are ignored.
  void restoreGraphicsState();

  void translate(double dx, double dy);
  void scale(double sx, double sy);
  // Turns y upside down within a band of the given height: y becomes height - y.
  void flip(double height);
  // True when user-space y grows downwards on the device (a flipped view's coordinates).
  bool isFlipped() const;

  Color fillColor() const { return states_.back().fill; }
  Color strokeColor() const { return states_.back().stroke; }
  void setFillColor(const Color& color) { states_.back().fill = color; }
  void setStrokeColor(const Color& color) { states_.back().stroke = color; }
  // Sets both, as setting a colour does on the platform.
  void setColor(const Color& color);

  CompositingOperation compositingOperation() const { return states_.back().operation; }
  void setCompositingOperation(CompositingOperation op) { states_.back().operation = op; }

  // Fills with the fill colour and the current compositing operation (or the one given).
  void fillRect(Rect rect);
  void fillRect(Rect rect, CompositingOperation op);
  // Narrows the clip to the rectangle.
  void clipToRect(Rect rect);
  // The clip's bounds in user space.
  Rect clipBoundingBox() const;

  // Draws the part src of the image (in the image's pixels, origin at its bottom-left; the whole image
  // when absent) upright into dest, stretched to fit, with the operation and an opacity of fraction.
  void drawImage(const Image& image,
                 Rect dest,
                 std::optional<Rect> src = std::nullopt,
                 CompositingOperation op = CompositingOperation::SourceOver,
                 double fraction = 1);

  // Drawing between begin and end is composited as one layer with the given opacity.
  void beginTransparencyLayer();
  void endTransparencyLayer(double alpha);

  // For the drawing classes: the Cairo operator of an operation, and setting a colour as Cairo's source.
  static cairo_operator_t cairoOperator(CompositingOperation op);
  void setSourceColor(const Color& color);

 private:
  struct State {
    Color fill = Color::blackColor();
    Color stroke = Color::blackColor();
    CompositingOperation operation = CompositingOperation::SourceOver;
  };

  cairo_t* cr_;
  cairo_surface_t* ownedSurface_ = nullptr;  // referenced by bitmap contexts, released in the destructor
  std::vector<State> states_{State{}};
};

}  // namespace pal
