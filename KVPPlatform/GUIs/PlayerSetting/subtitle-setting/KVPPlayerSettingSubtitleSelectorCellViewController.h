#pragma once
// KVPPlayerSettingSubtitleSelectorCellViewController: the subtitle page's row: an expanding cell whose
// button shows the current subtitle and opens the subtitle chooser, with a note in place of the button
// when there is no subtitle, and an add button that loads subtitle files chosen in a sheet on the player
// window. Main thread only.

#include <mutex>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewController.h"
#include "pal/ui/TextField.h"

class KVPPlayerSettingSubtitleSelectorCellViewController : public MZRNavigationExpandableItemViewController,
                                                           public pal::ActionTarget,
                                                           public KVPPlayerSettingDataSourceHolder {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerSettingSubtitleSelectorCellViewController";
  static constexpr const char* kAddAction = "clickAddSubtitleButton:";

  // The cell: title, the cascade button, the add button and the note.
  void loadView() override;
  // Heights 100 / 45, monopolized expansion, expanded; button looks; the note's text.
  void viewDidLoad() override;
  // The note shows and the cascade button hides when only the "no subtitle" entry exists; the button's
  // title is the current subtitle's name.
  void viewWillAppear() override;
  // Opens the caption-file sheet on the player window (the parent of the panel window); chosen files go to
  // the data source as one batch.
  void clickAddSubtitleButton();
  bool performAction(std::string_view action, pal::Control& sender) override;

  MZRHoverButton* addButton() const { return addButton_.lock().get(); }
  pal::TextField* noneSubtitleTips() const { return noneSubtitleTips_.lock().get(); }
  MZRHoverButton* cascadeButton() const { return cascadeButton_.lock().get(); }

  std::string className() const override { return "KVPPlayerSettingSubtitleSelectorCellViewController"; }

 private:
  pal::Weak<MZRHoverButton> addButton_;
  pal::Weak<pal::TextField> noneSubtitleTips_;
  pal::Weak<MZRHoverButton> cascadeButton_;
};
