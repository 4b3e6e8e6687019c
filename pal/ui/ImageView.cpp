/*
 * Gives the control a new ImageCell of its own, so imageCell()'s unchecked cast holds from the
 * start.
 */
#include "pal/ui/ImageView.h"

namespace pal {

ImageView::ImageView(Rect frame) : Control(frame, std::make_shared<ImageCell>()) {}

}  // namespace pal
