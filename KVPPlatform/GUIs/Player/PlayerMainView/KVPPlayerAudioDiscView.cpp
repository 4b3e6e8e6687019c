/*
 * Draws an image fitted to the view and turned about the view's centre. The setters store a value
 * and ask for a redraw; drawRect works out the geometry anew from the current bounds, image and
 * angle.
 */
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerAudioDiscView.h"

#include <cairo.h>

#include <algorithm>

#include "pal/ui/GraphicsContext.h"

void KVPPlayerAudioDiscView::setImage(pal::Ref<pal::Image> image) {
  image_ = std::move(image);
  setNeedsDisplay(true);
}

void KVPPlayerAudioDiscView::setRotation(double radians) {
  rotation_ = radians;
  setNeedsDisplay(true);
}

void KVPPlayerAudioDiscView::drawRect(pal::Rect) {
  auto* context = pal::GraphicsContext::current();
  if (!context || !image_ || image_->width() <= 0 || image_->height() <= 0) {
    return;
  }
  const pal::Rect box = bounds();
  // The smaller ratio makes both sides fit: a 320 by 200 image in a 160 by 160 view gets 0.5 and
  // is drawn 160 by 100.
  const double scale = std::min(box.size.width / image_->width(), box.size.height / image_->height());
  const double width = image_->width() * scale;
  const double height = image_->height() * scale;
  const double centreX = box.origin.x + box.size.width / 2;
  const double centreY = box.origin.y + box.size.height / 2;
  cairo_t* cr = context->cairo();
  cairo_save(cr);
  // Cairo applies the last transformation first: the centre moves to the origin, the turn follows,
  // and the centre moves back.
  cairo_translate(cr, centreX, centreY);
  cairo_rotate(cr, rotation_);
  cairo_translate(cr, -centreX, -centreY);
  context->drawImage(*image_, {centreX - width / 2, centreY - height / 2, width, height});
  cairo_restore(cr);
}
