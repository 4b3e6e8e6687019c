#pragma once
// pal::ScrollView: shows a document view through a clip view (its content view) and scrolls it with the
// scroll wheel. Scrollers and the border are kept as state for the host to draw; the clip view fills the
// scroll view. Posts the frame-changed notification when its frame changes. Main thread only.

#include "pal/ui/ClipView.h"

namespace pal {

enum class BorderType { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };

class ScrollView : public View {
 public:
  explicit ScrollView(Rect frame = {});

  // Made with the scroll view; replacing it is not offered.
  ClipView* contentView() const { return clip_.get(); }
  View* documentView() const { return clip_->documentView(); }
  void setDocumentView(const Ref<View>& view) { clip_->setDocumentView(view); }
  Rect documentVisibleRect() const { return clip_->documentVisibleRect(); }

  bool hasVerticalScroller() const { return hasVerticalScroller_; }
  void setHasVerticalScroller(bool value) { hasVerticalScroller_ = value; }
  bool hasHorizontalScroller() const { return hasHorizontalScroller_; }
  void setHasHorizontalScroller(bool value) { hasHorizontalScroller_ = value; }
  BorderType borderType() const { return borderType_; }
  void setBorderType(BorderType type) { borderType_ = type; }

  // The clip view's background.
  const Color& backgroundColor() const { return clip_->backgroundColor(); }
  void setBackgroundColor(const Color& color) { clip_->setBackgroundColor(color); }
  bool drawsBackground() const { return clip_->drawsBackground(); }
  void setDrawsBackground(bool value) { clip_->setDrawsBackground(value); }

  // Points that one line of a wheel without precise deltas scrolls.
  double lineScroll() const { return lineScroll_; }
  void setLineScroll(double points) { lineScroll_ = points; }
  // Scrolls the clip view: precise deltas are points, others lines. A positive delta moves the content
  // down (or right), towards its top (or left) end.
  void scrollWheel(const Event& event) override;

  std::string className() const override { return "pal::ScrollView"; }

 protected:
  void frameDidChange() override;

 private:
  Ref<ClipView> clip_;
  bool hasVerticalScroller_ = false;
  bool hasHorizontalScroller_ = false;
  BorderType borderType_ = BorderType::NoBorder;
  double lineScroll_ = 10;
};

// The nearest scroll view among the view's superviews, or nullptr.
ScrollView* enclosingScrollView(const View& view);

}  // namespace pal
