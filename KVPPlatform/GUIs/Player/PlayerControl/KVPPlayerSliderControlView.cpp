/*
 * Keeps one position and one duration in milliseconds and shows them through two labels and a
 * slider, all created on first use. Values set from outside flow through updateViewState to the
 * labels and the slider. User input flows the other way: the slider's action arrives at
 * performAction and sliderAction, pointer events arrive from the track view, and both end in calls
 * on the weakly held delegate. Sizes have to be set before layoutSubView runs, since it places the
 * slider by the labels' current widths.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderControlView.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// The family that serves a font named "Family-Style": the family itself when one has the whole name,
// else the family before the dash when its style is Bold.
std::optional<pal::Font> installedFont(std::string_view name, double size) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  // For "NumberOnly-Bold" the base is "NumberOnly" and bold is true. A name without a dash is its
  // own base.
  const std::string_view base = name.substr(0, name.find('-'));
  const bool bold = name.ends_with("-Bold");
  std::optional<pal::Font> found;
  // The first family that matches ends the search, so the order of the font map's list decides
  // between a whole-name match and a base match.
  for (int i = 0; i < count && !found; ++i) {
    const std::string_view family = pango_font_family_get_name(families[i]);
    if (family == name) {
      found = pal::Font{std::string(family), size, pal::FontWeight::Regular};
    } else if (bold && family == base) {
      found = pal::Font{std::string(family), size, pal::FontWeight::Bold};
    }
  }
  // Pango hands over the array but keeps the families in it, so the array alone is freed. The name
  // found was copied into a std::string.
  g_free(families);
  return found;
}

}  // namespace

pal::Ref<KVPPlayerSliderControlView> KVPPlayerSliderControlView::make(pal::Rect frame) {
  auto view = std::make_shared<KVPPlayerSliderControlView>(frame);
  // Runs after make_shared because the slider is created along the way and calls sharedFrom, which
  // needs a shared owner; the constructor could not do this.
  view->updateViewState();
  return view;
}

KVPPlayerSliderControlView::KVPPlayerSliderControlView(pal::Rect frame) : pal::View(frame) {}

std::string KVPPlayerSliderControlView::timeString(double milliseconds) {
  // Not a time at all (a hover over a track of no width) reads as the start rather than as undefined
  // integer conversions.
  if (!std::isfinite(milliseconds)) {
    milliseconds = 0;
  }
  // 3723500 ms is 3723.5 s: 1 hour, then 123.5 / 60 gives 2 minutes, and 3723 % 60 gives 3
  // seconds, so "01:02:03".
  const double seconds = milliseconds / 1000.0;
  const long hours = static_cast<long>(seconds / 3600.0);
  const long minutes = static_cast<long>((seconds - static_cast<double>(hours) * 3600) / 60.0);
  const long secondsOfMinute = static_cast<long>(seconds) % 60;
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", hours, minutes, secondsOfMinute);
  return text;
}

pal::Font KVPPlayerSliderControlView::textFieldFont() {
  // Looked up once, on the first call, and kept for the life of the process; a font installed
  // later is not noticed.
  static const std::optional<pal::Font> named = installedFont(kTextFieldFontName, kTextFieldFontSize);
  return named ? *named : pal::Font::systemFont(kTextFieldFontSize);
}

void KVPPlayerSliderControlView::setFrameSize(pal::Size size) {
  if (size == frame().size) {
    return;
  }
  // The base stores the new size first, because layoutSubView reads it back from frame().
  pal::View::setFrameSize(size);
  layoutSubView();
}

void KVPPlayerSliderControlView::layoutSubView() {
  const double width = frame().width();
  const double height = frame().height();
  pal::TextField& played = *playTextFiled();
  pal::TextField& total = *durationTextFiled();
  played.setHidden(!showTime_);
  total.setHidden(!showTime_);
  if (showTime_) {
    const double labelY = (height - played.frame().height()) * 0.5 + 2.0;
    played.setFrameOrigin({0, labelY});
    total.setFrameOrigin({width - total.frame().width(), labelY});
    // The slider starts where the elapsed label ends. In a 400 x 30 view with 60-point labels it
    // gets x 60, y 6, width 280 and height 18.
    const double sliderX = played.frame().minX() + played.frame().width();
    slider()->setFrame({sliderX, (height - kSliderHeight) * 0.5,
                        width - played.frame().width() - total.frame().width(), kSliderHeight});
  } else {
    slider()->setFrame({0, (height - kSliderHeight) * 0.5, width, kSliderHeight});
  }
  // slider() has been called in either branch above and creates the track view too, so the pointer
  // is set here. Equal frames let a hover position be read as a slider position.
  trackingView_->setFrame(slider()->frame());
}

void KVPPlayerSliderControlView::updateViewState() {
  updateTextField();
  slider()->setDoubleValue(static_cast<double>(currentPlayTime_));
}

void KVPPlayerSliderControlView::sizeLabel(pal::TextField& label, double milliseconds) {
  label.setStringValue(timeString(milliseconds));
  const pal::Size fitted = label.intrinsicContentSize();
  // The width stays fixed and the text decides the height alone, so the slider does not shift as
  // the digits change.
  label.setFrameSize({static_cast<double>(textFiledWidth_), fitted.height});
}

void KVPPlayerSliderControlView::updateTextField() {
  sizeLabel(*playTextFiled(), static_cast<double>(currentPlayTime_));
  sizeLabel(*durationTextFiled(), static_cast<double>(duration_));
}

void KVPPlayerSliderControlView::setShowTime(bool showTime) {
  showTime_ = showTime;
  // Sizes the labels before layoutSubView reads their frames.
  updateViewState();
  layoutSubView();
}

void KVPPlayerSliderControlView::setEnable(bool enable) {
  enable_ = enable;
  slider()->setEnabled(enable);
}

void KVPPlayerSliderControlView::setCurrentPlayTime(std::int64_t milliseconds) {
  // sliderAction also writes currentPlayTime_, so a player time equal to the dragged position
  // changes nothing.
  if (milliseconds == currentPlayTime_) {
    return;
  }
  currentPlayTime_ = milliseconds;
  updateViewState();
}

void KVPPlayerSliderControlView::setDuration(std::int64_t milliseconds) {
  if (milliseconds == duration_) {
    return;
  }
  duration_ = milliseconds;
  // The range is set before updateViewState applies the position again, so the value meets the new
  // bounds. The 100 for a zero duration keeps the range from being empty.
  slider()->setMaxValue(duration_ == 0 ? 100.0 : static_cast<double>(duration_));
  slider()->setMinValue(0);
  updateViewState();
  layoutSubView();
}

pal::Ref<pal::TextField> KVPPlayerSliderControlView::makeLabel(pal::TextAlignment alignment) {
  auto label =
      std::make_shared<pal::TextField>(pal::Rect{0, 0, static_cast<double>(textFiledWidth_), kLabelHeight});
  label->setDrawsBackground(false);
  label->setFont(textFieldFont());
  label->setTextColor(pal::Color::whiteColor());
  label->setAlignment(alignment);
  addSubview(label);
  return label;
}

const pal::Ref<pal::TextField>& KVPPlayerSliderControlView::playTextFiled() {
  if (!playTextFiled_) {
    playTextFiled_ = makeLabel(pal::TextAlignment::Left);
  }
  return playTextFiled_;
}

const pal::Ref<pal::TextField>& KVPPlayerSliderControlView::durationTextFiled() {
  if (!durationTextFiled_) {
    durationTextFiled_ = makeLabel(pal::TextAlignment::Right);
  }
  return durationTextFiled_;
}

const pal::Ref<KVPPlayerSlider>& KVPPlayerSliderControlView::slider() {
  if (!slider_) {
    // Needs this view to be owned by a shared_ptr already, as it is both the track view's delegate
    // and the slider's target.
    const auto self = sharedFrom<KVPPlayerSliderControlView>();
    trackingView_ = std::make_shared<MZRTrackView>(pal::Rect{});
    trackingView_->setDelegate(self);
    trackingView_->setTrackEventTypeOption(MZRTrackView::kTrackMouseEvents |
                                           MZRTrackView::kTrackInstallsTrackingArea |
                                           MZRTrackView::kTrackScrollEvents);
    // Added before the slider, so the slider lies on top and receives the presses.
    addSubview(trackingView_);
    slider_ = std::make_shared<KVPPlayerSlider>(pal::Rect{});
    slider_->setAltIncrementValue(1.0);
    slider_->setTarget(self);
    slider_->setAction(kSliderAction);
    slider_->setSliderBarWidth(2);
    addSubview(slider_);
  }
  return slider_;
}

bool KVPPlayerSliderControlView::performAction(std::string_view action, pal::Control& sender) {
  auto* slider = dynamic_cast<KVPPlayerSlider*>(&sender);
  // Compares the action by its text and checks the sender's type; anything else is reported as not
  // handled.
  if (action != kSliderAction || slider == nullptr) {
    return false;
  }
  sliderAction(*slider);
  return true;
}

void KVPPlayerSliderControlView::sliderAction(KVPPlayerSlider& sender) {
  // A delegate may let go of this view while it is told.
  const auto self = sharedFrom<KVPPlayerSliderControlView>();
  // The fraction is dropped, so 1234.9 becomes 1234 ms. Label and delegate both use this whole
  // value.
  currentPlayTime_ = static_cast<std::int64_t>(sender.doubleValue());
  updateTextField();
  const auto type = sender.currentEventType();
  // An action sent outside the mouse handlers has no event type: position and labels are updated,
  // but the delegate hears nothing.
  if (!type) {
    return;
  }
  // The local strong reference keeps the delegate alive across the two calls a press or release
  // can make.
  const auto delegate = delegate_.lock();
  const double time = static_cast<double>(currentPlayTime_);
  switch (*type) {
    case pal::EventType::LeftMouseDown:
      // A plain click thus reports begin, one time and end; a drag adds a time for each move and a
      // last one on release.
      sliderDrag_ = false;
      if (delegate) {
        delegate->beginSeekToTime(*this);
        delegate->sliderToTime(*this, time);
      }
      break;
    case pal::EventType::LeftMouseDragged:
      sliderDrag_ = true;
      if (delegate) {
        delegate->sliderToTime(*this, time);
      }
      break;
    case pal::EventType::LeftMouseUp:
      if (delegate) {
        // A cancelled press (the slider disabled or removed under it) only ends the seek.
        if (sliderDrag_ && !sender.isReportingCancel()) {
          delegate->sliderToTime(*this, time);
        }
        delegate->endSeekToTime(*this);
      }
      // Cleared after the delegate calls, so sliderDrag() still tells a drag from a click inside
      // endSeekToTime.
      sliderDrag_ = false;
      break;
    default:
      break;
  }
}

bool KVPPlayerSliderControlView::respondsTo(Operation operation) const {
  // Names the three track view reports this class implements.
  return operation == Operation::MouseMoved || operation == Operation::MouseExited ||
         operation == Operation::MouseScrolled;
}

void KVPPlayerSliderControlView::mouseMoved(const pal::Event& event, MZRTrackView& view) {
  const double x = view.convertPointFromView(event.locationInWindow(), nullptr).x;
  // The share of the width becomes the same share of the duration: x 70 in a 280-point view with
  // 200000 ms gives 50000 ms. The slider's value is left alone.
  const double time = x / view.frame().width() * static_cast<double>(duration_);
  if (const auto delegate = delegate_.lock()) {
    delegate->hoverAtSliderTime(*this, time);
  }
}

void KVPPlayerSliderControlView::mouseExited(const pal::Event&, MZRTrackView&) {
  if (const auto delegate = delegate_.lock()) {
    delegate->sliderControlViewDidmouserExit(*this);
  }
}

void KVPPlayerSliderControlView::mouseScrolled(const pal::Event& event, long scrollDirection, MZRTrackView&) {
  if (const auto delegate = delegate_.lock()) {
    delegate->mouseScrolled(*this, event, scrollDirection);
  }
}

void KVPPlayerSliderControlView::scrollWheel(const pal::Event& event) {
  if (trackingView_) {
    // The track view's frame is in this view's coordinates, so the window position is converted to
    // them before the test.
    const pal::Point point = convertPointFromView(event.locationInWindow(), nullptr);
    if (trackingView_->frame().containsPoint(point)) {
      trackingView_->scrollWheel(event);
      // Returning here keeps a scroll given to the track view from also reaching the base handler.
      return;
    }
  }
  pal::View::scrollWheel(event);
}
