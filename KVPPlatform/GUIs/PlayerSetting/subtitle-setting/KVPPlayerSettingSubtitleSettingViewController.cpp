/*
 * Assembles the subtitle page as a list with one item, whose cell comes from the selector cell
 * controller and whose content is the subtitle chooser. The parts are wired once on loading; each
 * appearance then refreshes the item's value and the cell.
 */
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSettingViewController.h"

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectionViewController.h"

void KVPPlayerSettingSubtitleSettingViewController::loadView() {
  MZRNavigationListViewController::loadView();
  awakeFromNib();
}

void KVPPlayerSettingSubtitleSettingViewController::awakeFromNib() {
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  auto item = std::make_shared<MZRNavigationListItem>(KVPPlayerSettingLayouts::localized("select subtitle"));
  // Held as a member because the list item is given only the cell's view, while the controller is
  // needed again at each appearance.
  subtitleSelectorCellViewController_ =
      std::make_shared<KVPPlayerSettingSubtitleSelectorCellViewController>();
  subtitleSelectorCellViewController_->setDataSource(source);
  subtitleSelectorCellViewController_->setItem(item);
  auto chooser = std::make_shared<KVPPlayerSettingSubtitleSelectionViewController>();
  chooser->setDataSource(source);
  item->setContentViewController(chooser);
  // The dereference relies on the item having been constructed with a title.
  chooser->setTitle(*item->title());
  item->setItemView(subtitleSelectorCellViewController_->itemView());
  subtitleItem_ = item;
  setListItems({item});
  setItemHighlightColor(KVPPlayerSettingLayouts::itemHighlightColor());
}

void KVPPlayerSettingSubtitleSettingViewController::viewDidLoad() {
  MZRNavigationListViewController::viewDidLoad();
  setBackgroundColor(KVPPlayerSettingLayouts::pageBackgroundColor());
}

void KVPPlayerSettingSubtitleSettingViewController::viewWillAppear() {
  MZRNavigationListViewController::viewWillAppear();
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  // Both members are used without a check, so loadView must have run first.
  subtitleItem_->setValueString(source ? source->currentSubtitleName() : std::string());
  // Comes after the new value is set and before the cell's own viewWillAppear, which has the last
  // word on whether the button shows.
  subtitleSelectorCellViewController_->setItem(subtitleItem_);
  // The cell lives in the list's table rather than in a container of its own, so its appearance is
  // announced from here.
  subtitleSelectorCellViewController_->viewWillAppear();
}
