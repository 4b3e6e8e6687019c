#pragma once
// The rows of the context menu's Playback submenu: the three play modes, the speed label and the speed
// steps, the screenshot and the screenshot folder. Every row is 200 x 30.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlacedMenuItem.h"

// Ticked while the manager's play mode is the row's; choosing sets it (nothing when it is set already).
class KVPPlayerPlayModeMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerPlayModeMenuItem(std::uint64_t mode, std::int64_t index, bool separatorAfter, Look look)
      : KVPPlayerPlacedMenuItem({index, separatorAfter, kNarrowRowFrame}, look), mode_(mode) {}
  void menuItemViewDidLoad() override;
  void menuClickAction(pal::MenuItem& sender) override;

 private:
  std::uint64_t mode_;
};

class KVPPlayerPlayCycleListMenuItem : public KVPPlayerPlayModeMenuItem {
 public:
  KVPPlayerPlayCycleListMenuItem() : KVPPlayerPlayModeMenuItem(2, 0, false, {"列表循环", "Playlist Loop"}) {}
  std::string className() const override { return "KVPPlayerPlayCycleListMenuItem"; }
};

class KVPPlayerCycleSingleMenuItem : public KVPPlayerPlayModeMenuItem {
 public:
  KVPPlayerCycleSingleMenuItem() : KVPPlayerPlayModeMenuItem(1, 1, false, {"单个循环", "Repeat Once"}) {}
  std::string className() const override { return "KVPPlayerCycleSingleMenuItem"; }
};

class KVPPlayerCycleRandMenuItem : public KVPPlayerPlayModeMenuItem {
 public:
  KVPPlayerCycleRandMenuItem() : KVPPlayerPlayModeMenuItem(3, 2, true, {"随机循环", "Shuffle"}) {}
  std::string className() const override { return "KVPPlayerCycleRandMenuItem"; }
};

// "Speed: %0.1fX" with the rate; never enabled; follows the rate component while the menu lives.
class KVPPlayerSpeedValueMenuItem : public KVPPlayerPlacedMenuItem, public ZNPPlayerMonitor {
 public:
  KVPPlayerSpeedValueMenuItem() : KVPPlayerPlacedMenuItem({3, false, kNarrowRowFrame}, {}) {}
  void menuItemViewDidLoad() override;
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;
  std::string className() const override { return "KVPPlayerSpeedValueMenuItem"; }

  // The localized template filled with the rate; a template that is not one "%0.1f" (and "%%") falls back
  // to the English one, so a translation can never take a wrong argument.
  static std::string speedTitle(const std::string& localizedTemplate, float rate);

 private:
  void updateSpeed();
};

// Speed Up (+0.1, enabled below the maximum rate) and Speed Down (-0.1, enabled above the minimum).
class KVPPlayerSpeedStepMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerSpeedStepMenuItem(double step, Look look)
      : KVPPlayerPlacedMenuItem({4, false, kNarrowRowFrame}, look), step_(step) {}
  void menuItemViewDidLoad() override;
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  void menuClickAction(pal::MenuItem& sender) override;

 private:
  void updateEnabled();
  double step_;
};

class KVPPlayerSpeedAddMenuItem : public KVPPlayerSpeedStepMenuItem {
 public:
  KVPPlayerSpeedAddMenuItem() : KVPPlayerSpeedStepMenuItem(0.1, {"速度增加:0.1X", "Speed Up"}) {}
  std::string className() const override { return "KVPPlayerSpeedAddMenuItem"; }
};

class KVPPlayerSpeedSubtractMenuItem : public KVPPlayerSpeedStepMenuItem {
 public:
  KVPPlayerSpeedSubtractMenuItem() : KVPPlayerSpeedStepMenuItem(-0.1, {"速度减少:0.1X", "Speed Down"}) {}
  std::string className() const override { return "KVPPlayerSpeedSubtractMenuItem"; }
};

class KVPPlayerSpeedResetMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerSpeedResetMenuItem()
      : KVPPlayerPlacedMenuItem({5, true, kNarrowRowFrame}, {"速度重置", "Speed Reset"}) {}
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPPlayerSpeedResetMenuItem"; }
};

class KVPPlayerScreenshotMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerScreenshotMenuItem()
      : KVPPlayerPlacedMenuItem({6, false, kNarrowRowFrame}, {"截图", "Screen Shot"}) {}
  void menuItemViewDidLoad() override;
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPPlayerScreenshotMenuItem"; }
};

class KVPPlayerScreenshotFinderMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerScreenshotFinderMenuItem()
      : KVPPlayerPlacedMenuItem({7, false, kNarrowRowFrame}, {"前往截图文件夹", "Screen Shot Folder"}) {}
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPPlayerScreenshotFinderMenuItem"; }
};
