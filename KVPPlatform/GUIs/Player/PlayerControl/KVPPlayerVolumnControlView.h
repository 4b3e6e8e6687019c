#pragma once
// KVPPlayerVolumnControlView: the control bar's volume view: a mute button followed by a knobless slider
// from 0 to 100. It shows a volume and a muted state and reports the user's changes to its delegate.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButton.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerVolumnControlViewDelegate.h"
#include "KVPView/Sliders/MZRKnobLessSlider.h"
#include "pal/ui/Control.h"
#include "pal/ui/View.h"

class KVPPlayerVolumnControlView : public pal::View, public pal::ActionTarget {
 public:
  static constexpr const char* kClickMuteAction = "clickMute:";
  static constexpr const char* kSliderAction = "sliderAction:";
  static constexpr double kButtonSpacing = 10;

  // Builds the button and the slider in the not-muted look (they need the view's shared ownership).
  static pal::Ref<KVPPlayerVolumnControlView> make(pal::Rect frame = {});
  explicit KVPPlayerVolumnControlView(pal::Rect frame);

  // Lays out again only when the size changes.
  void setFrameSize(pal::Size size) override;
  // The button keeps its size at the left, centred vertically; the slider takes the rest of the width
  // after a gap of 10 points, at full height.
  void layoutSubView();
  // Images, report name and tooltip of the button by the muted state; the slider shows the value, or 0
  // while muted.
  void updateVolumnState();

  const pal::Ref<KVPPlayerControlButton>& muteButton();
  const pal::Ref<MZRKnobLessSlider>& slider();

  bool mute() const { return mute_; }
  void setMute(bool mute);
  // The volume shown while not muted.
  double value() const { return value_; }
  void setValue(double value);

  // The user's changes: each updates the view at once, then tells the delegate.
  void clickMute(pal::Control& sender);
  void sliderAction(pal::Control& sender);
  bool performAction(std::string_view action, pal::Control& sender) override;

  KVPPlayerVolumnControlViewDelegate* delegate() const { return delegate_.lock().get(); }
  // Held weakly.
  void setDelegate(const std::shared_ptr<KVPPlayerVolumnControlViewDelegate>& delegate) {
    delegate_ = delegate;
  }

  std::string className() const override { return "KVPPlayerVolumnControlView"; }

 private:
  pal::Ref<KVPPlayerControlButton> muteButton_;
  pal::Ref<MZRKnobLessSlider> slider_;
  double value_ = 0;
  bool mute_ = false;
  std::weak_ptr<KVPPlayerVolumnControlViewDelegate> delegate_;
};
