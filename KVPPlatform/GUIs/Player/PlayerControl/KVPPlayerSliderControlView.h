#pragma once
// KVPPlayerSliderControlView: the control bar's progress view: a slider between an elapsed-time label and
// a duration label (times in milliseconds), reporting presses, drags, releases, hovers, exits and scrolls
// over the slider to its delegate. It decides nothing about the player. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSlider.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderControlViewDelegate.h"
#include "KVPView/View/MZRTrackView.h"
#include "pal/ui/Control.h"
#include "pal/ui/Font.h"
#include "pal/ui/TextField.h"
#include "pal/ui/View.h"

class KVPPlayerSliderControlView : public pal::View, public MZRTrackViewDelegate, public pal::ActionTarget {
 public:
  static constexpr const char* kSliderAction = "sliderAction:";
  static constexpr const char* kTextFieldFontName = "NumberOnly-Bold";
  static constexpr double kTextFieldFontSize = 12;
  static constexpr double kSliderHeight = 18;
  static constexpr double kLabelHeight = 20;

  // Builds the labels, the slider and the track view under it (they need the view's shared ownership).
  static pal::Ref<KVPPlayerSliderControlView> make(pal::Rect frame = {});

  // "%02ld:%02ld:%02ld" of whole hours (not wrapped), minutes and seconds, each truncated toward zero.
  static std::string timeString(double milliseconds);
  // The named font at 12 points, or the system font at 12 points when it is not installed.
  static pal::Font textFieldFont();

  // Lays out again when the size changes.
  void setFrameSize(pal::Size size) override;
  // Labels shown exactly with showTime, 60 points each at the sides; the slider (18 high, centred) takes
  // the rest, and the track view lies under it.
  void layoutSubView();
  // The labels, then the slider's value.
  void updateViewState();
  void updateTextField();

  bool showTime() const { return showTime_; }
  void setShowTime(bool showTime);
  bool enable() const { return enable_; }
  void setEnable(bool enable);
  bool sliderDrag() const { return sliderDrag_; }
  std::int64_t currentPlayTime() const { return currentPlayTime_; }
  void setCurrentPlayTime(std::int64_t milliseconds);
  std::int64_t duration() const { return duration_; }
  // The slider's range becomes 0 to the duration (0 to 100 for no duration).
  void setDuration(std::int64_t milliseconds);
  std::int64_t textFiledWidth() const { return textFiledWidth_; }

  KVPPlayerSliderControlViewDelegate* delegate() const { return delegate_.lock().get(); }
  // Held weakly.
  void setDelegate(const std::shared_ptr<KVPPlayerSliderControlViewDelegate>& delegate) {
    delegate_ = delegate;
  }

  const pal::Ref<KVPPlayerSlider>& slider();
  const pal::Ref<pal::TextField>& playTextFiled();
  const pal::Ref<pal::TextField>& durationTextFiled();
  const pal::Ref<MZRTrackView>& trackingView() const { return trackingView_; }

  // The slider's action: the value becomes the position, and the event that caused it decides the report.
  void sliderAction(KVPPlayerSlider& sender);
  bool performAction(std::string_view action, pal::Control& sender) override;

  // Track-view reports: hover time, exit and scrolls.
  bool respondsTo(Operation operation) const override;
  void mouseMoved(const pal::Event& event, MZRTrackView& view) override;
  void mouseExited(const pal::Event& event, MZRTrackView& view) override;
  void mouseScrolled(const pal::Event& event, long scrollDirection, MZRTrackView& view) override;
  using pal::View::mouseExited;
  using pal::View::mouseMoved;

  // A scroll on the slider climbs here (the slider lies over the track view and takes no scrolls); one
  // over the track view's area goes on to it, so it is reported like the track view's own.
  void scrollWheel(const pal::Event& event) override;

  std::string className() const override { return "KVPPlayerSliderControlView"; }

  explicit KVPPlayerSliderControlView(pal::Rect frame);

 private:
  pal::Ref<pal::TextField> makeLabel(pal::TextAlignment alignment);
  void sizeLabel(pal::TextField& label, double milliseconds);

  bool showTime_ = false;
  bool enable_ = false;
  bool sliderDrag_ = false;
  std::weak_ptr<KVPPlayerSliderControlViewDelegate> delegate_;
  std::int64_t currentPlayTime_ = 0;
  std::int64_t duration_ = 0;
  pal::Ref<KVPPlayerSlider> slider_;
  pal::Ref<pal::TextField> playTextFiled_;
  pal::Ref<pal::TextField> durationTextFiled_;
  pal::Ref<MZRTrackView> trackingView_;
  std::int64_t textFiledWidth_ = 60;
};
