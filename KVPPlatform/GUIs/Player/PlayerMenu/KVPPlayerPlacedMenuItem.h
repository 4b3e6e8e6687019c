#pragma once
// KVPPlayerPlacedMenuItem: a context-menu row whose place (index, separator after it, row size) and look
// (report name, title key, icons) are fixed by its class; the base fills the row from the look each time
// the row is set up, and the classes add their ticks, enabled states and actions.

#include <optional>

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItem.h"

class KVPPlayerPlacedMenuItem : public KVPPlayerMenuItem {
 public:
  struct Place {
    std::int64_t index = 0;
    bool separatorAfter = false;
    std::optional<pal::Rect> frame;  // none: the base size
  };
  // Null texts are left out: no report name, no icon.
  struct Look {
    const char* reportName = nullptr;
    const char* title = "";
    const char* image = nullptr;
    const char* highlightImage = nullptr;
  };
  // The size of every row of the Playback and Subtitles submenus.
  static inline const pal::Rect kNarrowRowFrame{0, 0, 200, 30};

  KVPPlayerPlacedMenuItem(Place place, Look look) : place_(place), look_(look) {}

  std::int64_t index() const override { return place_.index; }
  // A new separator each time it is asked, when the row has one.
  pal::Ref<pal::MenuItem> separatorItem() const override;
  pal::Rect menuItemViewFrame() const override;
  // Fills the row from the look.
  void menuItemViewDidLoad() override { fill(look_); }

 protected:
  const Look& look() const { return look_; }
  // Sets the report name (when there is one), the title from its key, then the icons (when named).
  void fill(const Look& look);
  // setEnable, and the row view too: the base reaches the view through the platform item, which has no
  // view yet while the row is first being set up, so a state set then would not show.
  void setRowEnable(bool enable);
  // Enabled while the player is not in error and the current entry has a video stream; while the streams
  // are being found the row keeps its state, and without a way to find them it keeps it for good.
  void enableByVideoStreams();

 private:
  Place place_;
  Look look_;
};
