#pragma once
// KVPPlayerSettingAutoEnhanceSettingCellViewController: the scene page's quality-enhance row: an expanding
// cell with a check box. A click asks the data source to switch the player's enhancement; the check box
// shows the stored preference KVPPreferenceVideoAutoEnhance, which it observes in the global storage space
// for as long as the cell lives. Main thread only.

#include <mutex>

#include "KVPEngine/PreferenceStorage/KVPPStorageObserver.h"
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewController.h"
#include "pal/ui/Button.h"
#include "pal/ui/TextField.h"

class KVPPlayerSettingAutoEnhanceSettingCellViewController : public MZRNavigationExpandableItemViewController,
                                                             public pal::ActionTarget,
                                                             public KVPPlayerSettingDataSourceHolder {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerSettingAutoEnhanceSettingCellViewController";
  static constexpr const char* kToggleAction = "toggleAutoEnhanceAction:";

  // Registers with the global storage space for KVPPreferenceVideoAutoEnhance. The space keeps only a
  // forwarder that holds the cell weakly, so a closed panel's cell is released and stops observing.
  static pal::Ref<KVPPlayerSettingAutoEnhanceSettingCellViewController> make();
  ~KVPPlayerSettingAutoEnhanceSettingCellViewController() override;

  void loadView() override;
  // Texts, white check-box title, heights 80 / 45, monopolized expansion, collapsed.
  void viewDidLoad() override;
  // The check box follows the stored preference.
  void storageDidChange();
  void viewWillExpand(MZRNavigationExpandableItemView& view) override;
  void viewWillCollapse(MZRNavigationExpandableItemView& view) override;
  // Sends the negation of the player's enhancement.
  void toggleAutoEnhanceAction();
  bool performAction(std::string_view action, pal::Control& sender) override;

  pal::Button* enhanceCheckButton() const { return enhanceCheckButton_.lock().get(); }
  pal::TextField* titleTextFiled() const { return titleTextFiled_.lock().get(); }

  std::string className() const override { return "KVPPlayerSettingAutoEnhanceSettingCellViewController"; }

 private:
  void showStoredState();

  pal::Weak<pal::Button> enhanceCheckButton_;
  pal::Weak<pal::TextField> titleTextFiled_;
  std::shared_ptr<KVPPStorageObserver> storageObserver_;
};
