/*
 * Builds a folding row whose check box mirrors a stored preference while its clicks go to the data
 * source, so the write path and the display path are separate. make() has to be used to create the
 * cell, since it is what registers the storage observer that calls storageDidChange(); loadView()
 * then creates the controls and viewDidLoad() fills their texts and folds the row. The box is
 * refreshed from storage on a change notice and again just before the row unfolds.
 */
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingAutoEnhanceSettingCellViewController.h"

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"

namespace {

// Sits between the storage manager and the cell. It locks the weak reference for the length of
// each call, so a notice that arrives after the cell is gone does nothing, and the registration
// itself doesn't extend the cell's life.
class StorageForwarder : public KVPPStorageObserver {
 public:
  explicit StorageForwarder(pal::Weak<KVPPlayerSettingAutoEnhanceSettingCellViewController> cell)
      : cell_(std::move(cell)) {}
  void observePreferenceValueKey(KVPPStorageSpace&,
                                 const pal::Ref<KVPPStorageManager>&,
                                 const std::string&,
                                 const pal::Dictionary&) override {
    if (auto cell = cell_.lock()) {
      cell->storageDidChange();
    }
  }

 private:
  pal::Weak<KVPPlayerSettingAutoEnhanceSettingCellViewController> cell_;
};

}  // namespace

pal::Ref<KVPPlayerSettingAutoEnhanceSettingCellViewController>
KVPPlayerSettingAutoEnhanceSettingCellViewController::make() {
  auto cell = std::make_shared<KVPPlayerSettingAutoEnhanceSettingCellViewController>();
  // Done here and not in a constructor because the weak reference needs a shared_ptr that already
  // owns the cell.
  cell->storageObserver_ = std::make_shared<StorageForwarder>(cell);
  KVPPStorageManager::shared()->addStorageObserver(cell->storageObserver_, KVPPreferenceVideoAutoEnhance);
  return cell;
}

KVPPlayerSettingAutoEnhanceSettingCellViewController::
    ~KVPPlayerSettingAutoEnhanceSettingCellViewController() {
  // The observer is null when the cell was created without make(), and then there is nothing to
  // unregister.
  if (storageObserver_) {
    KVPPStorageManager::shared()->removeStorageObserver(storageObserver_, KVPPreferenceVideoAutoEnhance);
  }
}

void KVPPlayerSettingAutoEnhanceSettingCellViewController::loadView() {
  auto cell = std::make_shared<MZRNavigationExpandableItemView>(pal::Rect(0, 0, 230, 80));
  auto title = pal::TextField::labelWithString("");
  title->setFrame({15, 50, 180, 20});
  // The title row stays at the top while the cell folds to its collapsed height.
  title->setAutoresizingMask(pal::ViewMinYMargin);
  title->setTextColor(pal::Color::whiteColor());
  title->setDrawsBackground(false);
  auto check = std::make_shared<pal::Button>(pal::Rect(15, 12, 200, 20));
  check->setButtonType(pal::ButtonType::Switch);
  check->setTarget(shared_from_this());
  check->setAction(kToggleAction);
  cell->addSubview(title);
  cell->addSubview(check);
  titleTextFiled_ = title;
  enhanceCheckButton_ = check;
  setView(cell);
}

void KVPPlayerSettingAutoEnhanceSettingCellViewController::viewDidLoad() {
  MZRNavigationExpandableItemViewController::viewDidLoad();
  if (pal::TextField* title = titleTextFiled()) {
    title->setStringValue(KVPPlayerSettingLayouts::localized("Quality Enhance"));
  }
  if (pal::Button* check = enhanceCheckButton()) {
    check->setTitle(KVPPlayerSettingLayouts::localized("Enable Quality Enhance"));
  }
  if (auto cell = expandableItemView()) {
    cell->setExpandedHeight(80);
    cell->setCollapsedHeight(45);
    cell->setMonopolizeExpand(true);
    cell->collapse();
    // Sets the box's visibility from the cell's actual state, so it is right even if collapse()
    // doesn't lead to viewWillCollapse().
    if (pal::Button* check = enhanceCheckButton()) {
      check->setHidden(!cell->isExpanded());
    }
  }
}

void KVPPlayerSettingAutoEnhanceSettingCellViewController::showStoredState() {
  if (pal::Button* check = enhanceCheckButton()) {
    const bool on =
        KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceVideoAutoEnhance).boolValue();
    check->setState(on ? pal::CellState::On : pal::CellState::Off);
  }
}

void KVPPlayerSettingAutoEnhanceSettingCellViewController::storageDidChange() {
  showStoredState();
}

void KVPPlayerSettingAutoEnhanceSettingCellViewController::viewWillExpand(MZRNavigationExpandableItemView&) {
  // Reads the preference before the box is shown, so it appears with the current state.
  showStoredState();
  if (pal::Button* check = enhanceCheckButton()) {
    check->setHidden(false);
  }
}

void KVPPlayerSettingAutoEnhanceSettingCellViewController::viewWillCollapse(
    MZRNavigationExpandableItemView&) {
  if (pal::Button* check = enhanceCheckButton()) {
    check->setHidden(true);
  }
}

void KVPPlayerSettingAutoEnhanceSettingCellViewController::toggleAutoEnhanceAction() {
  // Negates what the data source reports, not the box's own state; without a data source the click
  // changes no setting.
  if (auto source = dataSource()) {
    source->setQualityEnhance(!source->qualityEnhance());
  }
}

bool KVPPlayerSettingAutoEnhanceSettingCellViewController::performAction(std::string_view action,
                                                                         pal::Control&) {
  if (action != kToggleAction) {
    return false;
  }
  toggleAutoEnhanceAction();
  return true;
}
