#pragma once
// KVPPlayerHeaderTitleField: the title label of the player's title bar. It shows one attributed title:
// text in a font, colour and paragraph style, raised by a baseline offset and drawn over a soft shadow.

#include "pal/ui/AttributedString.h"
#include "pal/ui/TextField.h"

class KVPPlayerHeaderTitleField : public pal::TextField {
 public:
  struct Shadow {
    pal::Color color = pal::Color::clearColor();
    double blurRadius = 0;
    // x to the right, y upwards.
    pal::Size offset;
    bool operator==(const Shadow&) const = default;
  };
  struct Title {
    pal::AttributedString text;
    Shadow shadow;
    // Points the text stands above where it would otherwise.
    double baselineOffset = 0;
  };

  explicit KVPPlayerHeaderTitleField(pal::Rect frame = {}) : pal::TextField(frame) {}

  const Title& attributedTitle() const { return title_; }
  // The string value becomes the title's text.
  void setAttributedTitle(Title title);

  // The shadow (spread over its blur radius), then the text: one line centred in the height and raised
  // by the baseline offset, within the width less the side margins, truncated as the paragraph style says.
  void drawRect(pal::Rect dirtyRect) override;
  // Belongs to the window's title area, as the bar behind it does.
  bool mouseDownCanMoveWindow() const override { return true; }

  std::string className() const override { return "KVPPlayerHeaderTitleField"; }

 private:
  Title title_;
};
