#pragma once
// Stretch drawing of images made of parts: three parts (caps at their natural size, the middle
// stretched) and nine parts (corners at their natural size, edges stretched along one axis, the centre
// along both), from separate images or from one image cut by cap insets. An image's natural size in
// points is its pixel size divided by imageScale.

#include "pal/ui/Geometry.h"
#include "pal/ui/GraphicsContext.h"

namespace pal {

struct NinePartImages {
  const Image* topLeft = nullptr;
  const Image* top = nullptr;
  const Image* topRight = nullptr;
  const Image* left = nullptr;
  const Image* center = nullptr;
  const Image* right = nullptr;
  const Image* bottomLeft = nullptr;
  const Image* bottom = nullptr;
  const Image* bottomRight = nullptr;
};

// Horizontal: startCap at the left, endCap at the right, each stretched to the frame's height. Vertical:
// startCap at the visual top. When the caps are larger than the frame they shrink in proportion. Missing
// images leave their part empty.
void drawThreePartImage(GraphicsContext& context,
                        Rect frame,
                        const Image* startCap,
                        const Image* centerFill,
                        const Image* endCap,
                        bool vertical,
                        CompositingOperation op = CompositingOperation::SourceOver,
                        double alpha = 1,
                        double imageScale = 1);

// Corner sizes come from the corner images (top-left and bottom-right); parts are placed visually (top is
// the visual top in flipped and unflipped contexts).
void drawNinePartImage(GraphicsContext& context,
                       Rect frame,
                       const NinePartImages& parts,
                       CompositingOperation op = CompositingOperation::SourceOver,
                       double alpha = 1,
                       double imageScale = 1);

// One image cut by insets in points (top, left, bottom, right), drawn as nine parts.
void drawImageWithCapInsets(GraphicsContext& context,
                            const Image& image,
                            EdgeInsets capInsets,
                            Rect frame,
                            CompositingOperation op = CompositingOperation::SourceOver,
                            double alpha = 1,
                            double imageScale = 1);

}  // namespace pal
