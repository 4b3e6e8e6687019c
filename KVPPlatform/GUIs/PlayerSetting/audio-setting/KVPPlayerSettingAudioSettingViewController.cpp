/*
 * Builds the audio page in loadView, where the base sets up its table before awakeFromNib makes
 * the single row and its cell. Each later appearance only refreshes the row's value text from the
 * data source.
 */
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioSettingViewController.h"

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioTrackSelectionViewController.h"

void KVPPlayerSettingAudioSettingViewController::loadView() {
  MZRNavigationListViewController::loadView();
  awakeFromNib();
}

void KVPPlayerSettingAudioSettingViewController::awakeFromNib() {
  // The data source has to be set before the view loads: a source that is missing or has no tracks
  // at this point leaves the row without a chooser for good.
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  auto item = std::make_shared<MZRNavigationListItem>(KVPPlayerSettingLayouts::localized("audio track"));
  audioSettingCellViewController_ = KVPPlayerSettingLayouts::makeCascadeItemCell();
  audioSettingCellViewController_->setItem(item);
  if (source && !source->audioTrackNames().empty()) {
    auto chooser = std::make_shared<KVPPlayerSettingAudioTrackSelectionViewController>();
    chooser->setDataSource(source);
    item->setContentViewController(chooser);
    chooser->setTitle(*item->title());
  }
  item->setItemView(audioSettingCellViewController_->itemView());
  audioTrackItem_ = item;
  setListItems({item});
  setItemHighlightColor(KVPPlayerSettingLayouts::itemHighlightColor());
}

void KVPPlayerSettingAudioSettingViewController::viewDidLoad() {
  MZRNavigationListViewController::viewDidLoad();
  setBackgroundColor(KVPPlayerSettingLayouts::pageBackgroundColor());
}

// Needs the row and cell made by awakeFromNib, since both are used unchecked. Without a data
// source the value text becomes empty.
void KVPPlayerSettingAudioSettingViewController::viewWillAppear() {
  MZRNavigationListViewController::viewWillAppear();
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  audioTrackItem_->setValueString(source ? source->currentAudioTrackName() : std::string());
  audioSettingCellViewController_->setItem(audioTrackItem_);
}
