#pragma once
// KVPPlayerSettingPlayRotateSettingCellViewController: the scene page's rotation row: an expanding cell
// with four buttons (rotate clockwise and anticlockwise, flip vertically and horizontally) that act through
// the data source. The buttons keep no state. Main thread only.

#include <array>
#include <mutex>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewController.h"
#include "pal/ui/Button.h"

class KVPPlayerSettingPlayRotateSettingCellViewController : public MZRNavigationExpandableItemViewController,
                                                            public pal::ActionTarget,
                                                            public KVPPlayerSettingDataSourceHolder {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerSettingPlayRotateSettingCellViewController";

  void loadView() override;
  // The base's, then heights 100 / 45, monopolized expansion, collapsed.
  void viewDidLoad() override;
  void viewWillAppear() override {}

  void clickClockwiseButton();
  void clickAnticlockwiseButton();
  void clickVerticalFlip();
  void clickHorizontalFlip();

  void viewWillExpand(MZRNavigationExpandableItemView& view) override;
  void viewWillCollapse(MZRNavigationExpandableItemView& view) override;
  bool performAction(std::string_view action, pal::Control& sender) override;

  pal::Button* clockwiseRotateButton() const { return buttons_[0].lock().get(); }
  pal::Button* anticlockwiseRotateButton() const { return buttons_[1].lock().get(); }
  pal::Button* verticalFlipButton() const { return buttons_[2].lock().get(); }
  pal::Button* horizontalFlipButton() const { return buttons_[3].lock().get(); }

  std::string className() const override { return "KVPPlayerSettingPlayRotateSettingCellViewController"; }

 private:
  void setButtonsHidden(bool hidden);

  // Clockwise, anticlockwise, vertical, horizontal.
  std::array<pal::Weak<pal::Button>, 4> buttons_;
};
