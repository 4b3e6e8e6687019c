#pragma once
// KVPPlaylistViewDisplaySingleLineMode: header and grid side by side in one horizontal band. When the band
// fits the container's superview both are centred as one block and the page buttons are hidden; otherwise
// the band scrolls by up to 110 points, the header narrows as it scrolls, the grid fills the rest of the
// visible band and the page buttons show above its right end.

#include "KVPPlatform/GUIs/Playlist/DisplayMode/KVPPlaylistViewDisplayMode.h"

class KVPPlaylistViewDisplaySingleLineMode : public KVPPlaylistViewDisplayMode {
 public:
  static constexpr double kSideMargin = 30;
  static constexpr double kHeaderWidth = 140;
  static constexpr double kHeaderGap = 13;
  static constexpr double kMaxBandScroll = 110;
  // The header's centre lies this far above the container's centre line.
  static constexpr double kHeaderRaise = 6;
  // The toolbar's gap above the grid.
  static constexpr double kToolbarGap = 15;

  using KVPPlaylistViewDisplayMode::KVPPlaylistViewDisplayMode;

 protected:
  void performLayout() override;
};
