/*
 * Shows a part of a document view by moving its own bounds origin. Scroll requests run through
 * scrollToPoint, which constrains the origin to the document's frame, and then setBoundsOrigin,
 * which redraws and posts only on a real change. A frame observer on the document repeats this
 * when its frame changes, and willRemoveSubview ends that watch.
 */
#include "pal/ui/ClipView.h"

#include <algorithm>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/ViewNotifications.h"

namespace pal {

namespace {

// The origin on one axis that keeps [origin, origin + length) inside [docMin, docMax) where it fits.
double constrainAxis(double origin, double length, double docMin, double docMax) {
  // The max keeps the upper limit from falling below docMin, which std::clamp requires. For a
  // document from 0 to 100 and a length of 40 the limit is 60, so origin 80 becomes 60; with a
  // length of 150 it is 0, not -50, and the origin becomes 0.
  const double highest = std::max(docMin, docMax - length);
  return std::clamp(origin, docMin, highest);
}

void postFor(View& view, const char* name) {
  // Without a shared owner, as during construction, the lock gives null and nothing is posted.
  if (auto self = view.weak_from_this().lock()) {
    NotificationCenter::defaultCenter().post(name, self);
  }
}

}  // namespace

ClipView::ClipView(Rect frame) : View(frame) {
  setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
}

void ClipView::setDocumentView(const Ref<View>& view) {
  if (view == document_) {
    return;
  }
  if (document_) {
    // The old document's observer is dropped in willRemoveSubview, which compares against
    // document_, so the removal has to come before the new view is stored.
    document_->removeFromSuperview();
  }
  document_ = view;
  if (document_) {
    addSubview(document_);
    // A document that grows or shrinks may leave the bounds outside it: scroll back into it.
    documentFrameToken_ = document_->addFrameObserver([this](View&) { scrollToPoint(bounds().origin); });
    scrollToPoint(document_->frame().origin);
  }
}

void ClipView::stopWatchingDocument() {
  // A token of 0 means no observer is registered. The observer must go before the reset below,
  // while the document can still be reached.
  if (document_ && documentFrameToken_ != 0) {
    document_->removeFrameObserver(documentFrameToken_);
  }
  documentFrameToken_ = 0;
  document_.reset();
}

void ClipView::willRemoveSubview(View* subview) {
  View::willRemoveSubview(subview);
  if (subview == document_.get()) {
    stopWatchingDocument();
  }
}

bool ClipView::isFlipped() const {
  return document_ && document_->isFlipped();
}

Rect ClipView::documentVisibleRect() const {
  if (!document_) {
    return {};
  }
  // The bounds can reach past a document smaller than this view, so the converted rectangle is cut
  // to the document's own bounds.
  const Rect inDocument = convertRectToView(bounds(), document_.get());
  return inDocument.intersection(document_->bounds());
}

Rect ClipView::constrainBoundsRect(Rect proposed) const {
  if (!document_) {
    return proposed;
  }
  const Rect doc = document_->frame();
  proposed.origin.x = constrainAxis(proposed.origin.x, proposed.size.width, doc.minX(), doc.maxX());
  proposed.origin.y = constrainAxis(proposed.origin.y, proposed.size.height, doc.minY(), doc.maxY());
  return proposed;
}

void ClipView::scrollToPoint(Point point) {
  setBoundsOrigin(constrainBoundsRect(Rect{point, bounds().size}).origin);
}

void ClipView::setBoundsOrigin(Point origin) {
  // The origin is compared after the base call, so what View actually stored decides. A document
  // frame change that leaves the position valid thus causes no notification.
  const Point before = bounds().origin;
  View::setBoundsOrigin(origin);
  if (bounds().origin != before) {
    setNeedsDisplay(true);
    postBoundsChanged();
  }
}

void ClipView::setBoundsSize(Size size) {
  const Size before = bounds().size;
  View::setBoundsSize(size);
  if (bounds().size != before) {
    postBoundsChanged();
  }
}

void ClipView::frameDidChange() {
  View::frameDidChange();
  // This is posted even when postsBoundsChanged_ is off; that flag governs the bounds notification
  // alone.
  postFor(*this, kViewFrameDidChangeNotification);
}

void ClipView::postBoundsChanged() {
  if (postsBoundsChanged_) {
    postFor(*this, kViewBoundsDidChangeNotification);
  }
}

void ClipView::setBackgroundColor(const Color& color) {
  backgroundColor_ = color;
  setNeedsDisplay(true);
}

void ClipView::setDrawsBackground(bool value) {
  drawsBackground_ = value;
  setNeedsDisplay(true);
}

void ClipView::drawRect(Rect dirtyRect) {
  if (!drawsBackground_) {
    return;
  }
  if (auto* context = GraphicsContext::current()) {
    context->setFillColor(backgroundColor_);
    context->fillRect(dirtyRect);
  }
}

}  // namespace pal
