/*
 * Two base rows do the work here: one holds a gravity number, the other an action name, and the
 * classes below them supply constructor arguments and a class name. The concrete rows take no
 * arguments because the registry makes its items with the default constructor. Their index,
 * separator flag and titles go up to KVPPlayerPlacedMenuItem, and siblings are sorted by index, so
 * the order of registration decides nothing between rows of different index.
 */
#pragma once
// The rows of the context menu's Content Mode submenu: the three content gravities, rotations, flips and
// quality enhancement. Every row is 150 x 35 and enabled.

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlacedMenuItem.h"

// Ticked while the picture gravity is the row's; choosing sends it (nothing when it is current).
class KVPPlayerGravityMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerGravityMenuItem(std::uint64_t gravity, std::int64_t index, bool separatorAfter, Look look)
      : KVPPlayerPlacedMenuItem({index, separatorAfter, std::nullopt}, look), gravity_(gravity) {}
  // Runs when the row is made and again at each opening of the submenu, through the parent's
  // menuWillOpen, so the tick has to be set or cleared from the current state every time.
  void menuItemViewDidLoad() override;
  void menuClickAction(pal::MenuItem& sender) override;

 private:
  std::uint64_t gravity_;
};

class KVPPlayerRadioDefaultMenuItem : public KVPPlayerGravityMenuItem {
 public:
  KVPPlayerRadioDefaultMenuItem()
      : KVPPlayerGravityMenuItem(1, 0, false, {"默认比例", "Content Mode Default"}) {}
  std::string className() const override { return "KVPPlayerRadioDefaultMenuItem"; }
};

class KVPPlayerFirstRadioMenuItem : public KVPPlayerGravityMenuItem {
 public:
  KVPPlayerFirstRadioMenuItem() : KVPPlayerGravityMenuItem(2, 1, false, {"等比铺满", "Aspect Fill"}) {}
  std::string className() const override { return "KVPPlayerFirstRadioMenuItem"; }
};

class KVPPlayerSecondRadioMenuItem : public KVPPlayerGravityMenuItem {
 public:
  // The last of the three gravities (indexes 0, 1 and 2); its flag asks for a separator between
  // them and the rows that follow.
  KVPPlayerSecondRadioMenuItem() : KVPPlayerGravityMenuItem(3, 2, true, {"拉伸铺满", "Scale to Fill"}) {}
  std::string className() const override { return "KVPPlayerSecondRadioMenuItem"; }
};

// Sends its picture action without payload.
class KVPPlayerPictureActionMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  KVPPlayerPictureActionMenuItem(const char* actionType, std::int64_t index, bool separatorAfter, Look look)
      : KVPPlayerPlacedMenuItem({index, separatorAfter, std::nullopt}, look), actionType_(actionType) {}
  void menuClickAction(pal::MenuItem& sender) override;

 private:
  // Just the pointer is kept, so the string must outlive the row, as a literal does.
  const char* actionType_;
};

class KVPPlayerRotateClockwiseMenuItem : public KVPPlayerPictureActionMenuItem {
 public:
  KVPPlayerRotateClockwiseMenuItem();
  std::string className() const override { return "KVPPlayerRotateClockwiseMenuItem"; }
};

class KVPPlayerRotateAnticlockwiseMenuItem : public KVPPlayerPictureActionMenuItem {
 public:
  KVPPlayerRotateAnticlockwiseMenuItem();
  std::string className() const override { return "KVPPlayerRotateAnticlockwiseMenuItem"; }
};

class KVPPlayerVerticalOverturnMenuItem : public KVPPlayerPictureActionMenuItem {
 public:
  KVPPlayerVerticalOverturnMenuItem();
  std::string className() const override { return "KVPPlayerVerticalOverturnMenuItem"; }
};

class KVPPlayerHorizontalOverturnMenuItem : public KVPPlayerPictureActionMenuItem {
 public:
  KVPPlayerHorizontalOverturnMenuItem();
  std::string className() const override { return "KVPPlayerHorizontalOverturnMenuItem"; }
};

// Ticked while enhancement is on; choosing asks for the opposite.
class KVPPlayerImageQualityMenuItem : public KVPPlayerPlacedMenuItem {
 public:
  // Index 8 sorts this row after the gravities at 0 to 2. The first look string is null here, so
  // whatever reads the look has to cope with that.
  KVPPlayerImageQualityMenuItem()
      : KVPPlayerPlacedMenuItem({8, false, std::nullopt}, {nullptr, "Quality Enhance"}) {}
  void menuItemViewDidLoad() override;
  void menuClickAction(pal::MenuItem& sender) override;
  std::string className() const override { return "KVPPlayerImageQualityMenuItem"; }

 private:
  bool enhanced() const;
};
