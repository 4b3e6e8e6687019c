/*
 * Stacks attributed runs from top to bottom and draws them with one shared alignment. Runs are
 * stored as given; the line break, alignment and position are worked out again at each drawing, so
 * a setter only has to store its value and ask for a redraw.
 */
#include "KVPPlatform/GUIs/Main/About/KVPTextView.h"

#include "pal/ui/GraphicsContext.h"

void KVPTextView::appendAttributedString(const pal::AttributedString& text) {
  runs_.push_back(text);
  setNeedsDisplay(true);
}

std::string KVPTextView::string() const {
  std::string text;
  for (const pal::AttributedString& run : runs_) {
    text += run.string();
  }
  return text;
}

void KVPTextView::setTextContainerInset(pal::Size inset) {
  inset_ = inset;
  setNeedsDisplay(true);
}

void KVPTextView::setAlignment(pal::TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay(true);
}

void KVPTextView::drawRect(pal::Rect) {
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context) {
    return;
  }
  double width = bounds().width() - 2 * inset_.width;
  double top = inset_.height;
  for (const pal::AttributedString& run : runs_) {
    // A run's closing line break only ends its line; laid out, it would add an empty line.
    std::string text = run.string();
    // Only one closing break is removed, so a run ending in two still keeps an empty line.
    if (!text.empty() && text.back() == '\n') {
      text.pop_back();
    }
    // The alignment is set on a local copy, which leaves the stored run as it was appended.
    pal::TextAttributes attributes = run.attributes();
    attributes.paragraphStyle.alignment = alignment_;
    pal::AttributedString laidOut(text, attributes);
    pal::Rect used =
        laidOut.boundingRectWithSize(pal::Size{width, 0}, pal::StringDrawingUsesLineFragmentOrigin);
    laidOut.drawInRect(*context, pal::Rect(inset_.width, top, width, used.height()));
    // The next run starts where this one's measured height ends: with a top inset of 6 and a run
    // 20 high, at 26.
    top += used.height();
  }
}
