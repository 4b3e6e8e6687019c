#pragma once
// pal::ClipView: the content view of a scroll view. It holds the document view as its one subview and
// shows the part of it that its bounds origin selects; scrolling moves that origin (kept inside the
// document) and posts the bounds-changed notification. Main thread only.

#include <optional>

#include "pal/ui/Color.h"
#include "pal/ui/View.h"

namespace pal {

class ClipView : public View {
 public:
  explicit ClipView(Rect frame = {});

  // The document view, or nullptr. Setting one replaces the previous and puts its frame origin in view.
  View* documentView() const { return document_.get(); }
  void setDocumentView(const Ref<View>& view);

  // The part of the document view that shows, in the document view's coordinates (the zero rectangle
  // without a document view).
  Rect documentVisibleRect() const;
  // Moves the bounds origin to `point` (in this view's coordinates), constrained so the bounds stay
  // inside the document where they can; the bounds-changed notification follows when it moved.
  void scrollToPoint(Point point);
  // The nearest origin to proposed's that keeps the bounds inside the document view's frame (an axis
  // where the document is smaller than the bounds keeps the document's origin).
  Rect constrainBoundsRect(Rect proposed) const;

  // Follows the document view, so that a flipped document scrolls from its top.
  bool isFlipped() const override;

  void setBoundsOrigin(Point origin) override;
  void setBoundsSize(Size size) override;
  bool postsBoundsChangedNotifications() const { return postsBoundsChanged_; }
  void setPostsBoundsChangedNotifications(bool value) { postsBoundsChanged_ = value; }

  // Painted behind the document view when drawsBackground is on (default: on, white).
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color);
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool value);
  void drawRect(Rect dirtyRect) override;

  void willRemoveSubview(View* subview) override;

  std::string className() const override { return "pal::ClipView"; }

 protected:
  void frameDidChange() override;

 private:
  void postBoundsChanged();

  void stopWatchingDocument();

  Ref<View> document_;
  std::uint64_t documentFrameToken_ = 0;
  bool postsBoundsChanged_ = true;
  bool drawsBackground_ = true;
  Color backgroundColor_ = Color::whiteColor();
};

}  // namespace pal
