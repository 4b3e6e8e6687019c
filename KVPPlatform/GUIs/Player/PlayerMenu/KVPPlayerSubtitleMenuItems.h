#pragma once
// The rows of the context menu's Subtitles submenu: Subtitle Switch, whose submenu lists the current
// media's subtitles and a row that turns them off, rebuilt each time the Subtitles menu opens; and
// Subtitle Load, which adds subtitle files chosen in the caption open panel. Both rows are 200 x 30.

#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlacedMenuItem.h"

class KVPPlayerSubtitleSwitchMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerSubtitleSwitchMenuItem()
      : KVPPlayerPlacedMenuItem({0, false, kNarrowRowFrame}, {"选择字幕", "Subtitle Switch"}) {}
  void menuItemViewDidLoad() override;
  // The row itself has either a submenu or is disabled, so it is never chosen.
  void menuClickAction(pal::MenuItem& /*sender*/) override {}
  // Rebuilds the subtitle rows from the player's list (disabled, without submenu, when it is empty).
  void updateSubtitleState();
  // A subtitle row switches to its subtitle (also when ticked); the off row turns subtitles off.
  void switchSubtitleAction(pal::MenuItem& sender);
  // The subtitle rows send this action to this item.
  static constexpr const char* kSwitchSubtitleAction = "switchSubtitleAction:";
  bool respondsToAction(std::string_view action) const override {
    return action == kSwitchSubtitleAction || KVPPlayerPlacedMenuItem::respondsToAction(action);
  }
  void performAction(std::string_view action, pal::Object* sender) override {
    if (auto* row = dynamic_cast<pal::MenuItem*>(sender); row && action == kSwitchSubtitleAction) {
      switchSubtitleAction(*row);
      return;
    }
    KVPPlayerPlacedMenuItem::performAction(action, sender);
  }

  const std::vector<pal::Ref<ZNPSubtitleItem>>& subtitleItems() const { return subtitleItems_; }
  void setSubtitleItems(std::vector<pal::Ref<ZNPSubtitleItem>> items) { subtitleItems_ = std::move(items); }

  std::string className() const override { return "KVPPlayerSubtitleSwitchMenuItem"; }

 private:
  std::vector<pal::Ref<ZNPSubtitleItem>> subtitleItems_;
};

class KVPPlayerSubtitleLoadMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerSubtitleLoadMenuItem()
      : KVPPlayerPlacedMenuItem({0, false, kNarrowRowFrame}, {"载入字幕", "Subtitle Load"}) {}
  // Opens the caption panel on the player window; chosen files are added to the current entry, and files
  // left without their idx or sub partner bring up the not-paired warning once.
  void menuClickAction(pal::MenuItem& sender) override;

  std::string className() const override { return "KVPPlayerSubtitleLoadMenuItem"; }
};
