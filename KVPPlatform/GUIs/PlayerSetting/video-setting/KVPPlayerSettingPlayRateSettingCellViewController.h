#pragma once
// KVPPlayerSettingPlayRateSettingCellViewController: the scene page's play-rate row: an expanding cell
// whose slider snaps to tenths between 0.5 and 2.0 and sends the rate through the data source; the row's
// value text reads "play rate %.1f times". It follows rate changes made elsewhere. Main thread only for the
// controls; a rate notice from another thread is carried to the main queue.

#include <mutex>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewController.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Slider.h"

class KVPPlayerSettingPlayRateSettingCellViewController : public MZRNavigationExpandableItemViewController,
                                                          public pal::ActionTarget,
                                                          public KVPPlayerSettingDataSourceHolder {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerSettingPlayRateSettingCellViewController";
  static constexpr const char* kSliderAction = "dragPlayRateSlider:";
  static constexpr const char* kTipsFormatKey = "play rate %.1f times";

  // Observes KVPPlayerSettingPlayRateDidChangeNotification from any object.
  static pal::Ref<KVPPlayerSettingPlayRateSettingCellViewController> make();

  // The cell: title, value text, and the slider inside settingContainerView.
  void loadView() override;
  // The base's, then heights 107 / 45, monopolized expansion, expanded.
  void viewDidLoad() override;
  void viewWillAppear() override { updateControlValue(); }
  void playRateDidChange(const pal::Notification& notification);
  // Slider on the data source's rate, value text "play rate %.1f times".
  void updateControlValue();
  // Snaps the slider's value and sends it.
  void dragPlayRateSlider(pal::Slider& sender);
  // The nearest of 0.5, 0.6 ... 2.0 (sixteen candidates); on a tie the lower one.
  static double snappedPlayRate(double value);

  void viewWillExpand(MZRNavigationExpandableItemView& view) override;
  void viewWillCollapse(MZRNavigationExpandableItemView& view) override;
  bool performAction(std::string_view action, pal::Control& sender) override;

  pal::Slider* playRateSlider() const { return playRateSlider_.lock().get(); }
  pal::View* settingContainerView() const { return settingContainerView_.lock().get(); }

  std::string className() const override { return "KVPPlayerSettingPlayRateSettingCellViewController"; }

 private:
  pal::Weak<pal::Slider> playRateSlider_;
  pal::Weak<pal::View> settingContainerView_;
  pal::ObservationToken rateObservation_;
};
