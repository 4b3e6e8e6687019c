/*
 * Lays out four buttons in a folding row and turns their clicks into data source calls.
 * performAction() matches the action name to a click method, which asks the source for a turn or
 * negates a flip flag. The buttons' visibility follows the row's folding through
 * setButtonsHidden(). Without a data source the clicks are still reported as handled but have no
 * effect.
 */
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRotateSettingCellViewController.h"

#include "pal/ui/Font.h"
#include "pal/ui/TextField.h"

namespace {

// The index links this table to kSymbols, to buttons_ and its accessors, and to the tests in
// performAction(), so a reorder has to be made in all of them.
constexpr std::array<const char*, 4> kActions = {
    "clickClockwiseButton:", "clickAnticlockwiseButton:", "clickVerticalFlip:", "clickHorizontalFlip:"};
// What each button shows: the turn or the mirroring it makes.
constexpr std::array<const char*, 4> kSymbols = {"\u21BB", "\u21BA", "\u21C5", "\u21C6"};

}  // namespace

void KVPPlayerSettingPlayRotateSettingCellViewController::loadView() {
  auto cell = std::make_shared<MZRNavigationExpandableItemView>(pal::Rect(0, 0, 230, 100));
  auto title = pal::TextField::labelWithString("");
  title->setFrame({15, 68, 150, 20});
  // The title row stays at the top while the cell folds to its collapsed height.
  title->setAutoresizingMask(pal::ViewMinYMargin);
  title->setTextColor(pal::Color::whiteColor());
  title->setDrawsBackground(false);
  cell->addSubview(title);
  cell->setTextField(title);
  for (std::size_t i = 0; i < kActions.size(); ++i) {
    // A step of 52 leaves 12 between the 40-wide buttons: x is 15, 67, 119 and 171, and the last
    // ends at 211, inside the 230-wide cell.
    auto button = std::make_shared<pal::Button>(pal::Rect(15 + 52.0 * static_cast<double>(i), 15, 40, 36));
    button->setTitle(kSymbols[i]);
    button->setFont(pal::Font::systemFont(18));
    button->setTarget(shared_from_this());
    button->setAction(kActions[i]);
    cell->addSubview(button);
    buttons_[i] = button;
  }
  setView(cell);
}

void KVPPlayerSettingPlayRotateSettingCellViewController::viewDidLoad() {
  MZRNavigationExpandableItemViewController::viewDidLoad();
  if (auto cell = expandableItemView()) {
    cell->setExpandedHeight(100);
    cell->setCollapsedHeight(45);
    cell->setMonopolizeExpand(true);
    cell->collapse();
    setButtonsHidden(!cell->isExpanded());
  }
}

void KVPPlayerSettingPlayRotateSettingCellViewController::clickClockwiseButton() {
  if (auto source = dataSource()) {
    source->clockwiseRotate();
  }
}

void KVPPlayerSettingPlayRotateSettingCellViewController::clickAnticlockwiseButton() {
  if (auto source = dataSource()) {
    source->antiColokwiseRotate();
  }
}

void KVPPlayerSettingPlayRotateSettingCellViewController::clickVerticalFlip() {
  if (auto source = dataSource()) {
    // Reads the current flag from the source for each click, so a flip made elsewhere is taken
    // into account.
    source->setVerticalFlipped(!source->verticalFlipped());
  }
}

void KVPPlayerSettingPlayRotateSettingCellViewController::clickHorizontalFlip() {
  if (auto source = dataSource()) {
    source->setHorizontalFlipped(!source->horizontalFlipped());
  }
}

void KVPPlayerSettingPlayRotateSettingCellViewController::setButtonsHidden(bool hidden) {
  for (const auto& weak : buttons_) {
    // Before loadView() the references are empty, so this does nothing then.
    if (auto button = weak.lock()) {
      button->setHidden(hidden);
    }
  }
}

void KVPPlayerSettingPlayRotateSettingCellViewController::viewWillExpand(MZRNavigationExpandableItemView&) {
  setButtonsHidden(false);
}

void KVPPlayerSettingPlayRotateSettingCellViewController::viewWillCollapse(MZRNavigationExpandableItemView&) {
  setButtonsHidden(true);
}

bool KVPPlayerSettingPlayRotateSettingCellViewController::performAction(std::string_view action,
                                                                        pal::Control&) {
  // Comparing a string_view with a C string compares characters, so the caller needn't pass the
  // same pointer.
  if (action == kActions[0]) {
    clickClockwiseButton();
  } else if (action == kActions[1]) {
    clickAnticlockwiseButton();
  } else if (action == kActions[2]) {
    clickVerticalFlip();
  } else if (action == kActions[3]) {
    clickHorizontalFlip();
  } else {
    return false;
  }
  return true;
}
