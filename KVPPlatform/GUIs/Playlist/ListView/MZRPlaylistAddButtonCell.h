#pragma once
// MZRPlaylistAddButtonCell: the cell of the playlist page's large add button: the hover button's background
// for its status, then a white plus sign sized to the button.

#include "KVPView/Cell/MZRHoverButtonCell.h"

class MZRPlaylistAddButtonCell : public MZRHoverButtonCell {
 public:
  // The length of each arm of the plus for a frame that wide: the integer part of 11 * width / 80 + 15.75.
  static int plusLength(double frameWidth);

  void drawWithFrame(pal::Rect cellFrame, pal::View& controlView) override;

  std::string className() const override { return "MZRPlaylistAddButtonCell"; }
};
