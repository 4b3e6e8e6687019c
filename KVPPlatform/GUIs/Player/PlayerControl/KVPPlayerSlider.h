#pragma once
// KVPPlayerSlider: the progress slider of the control bar, drawn by a KVPPlayerSliderCell. Its release
// sends the action once more (without the base's tracking), so the target hears the press, every drag and
// the release; while it handles a mouse event the target can ask which one caused the action.

#include <optional>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderCell.h"
#include "KVPView/Sliders/MZRGradientSlider.h"
#include "pal/ui/Event.h"

class KVPPlayerSlider : public MZRGradientSlider {
 public:
  explicit KVPPlayerSlider(pal::Rect frame = {});

  KVPPlayerSliderCell& playerCell() const { return static_cast<KVPPlayerSliderCell&>(*cell()); }
  bool acceptsCell(const pal::Cell& cell) const override {
    return dynamic_cast<const KVPPlayerSliderCell*>(&cell) != nullptr;
  }

  // The step a keyboard change of the value takes.
  double altIncrementValue() const { return altIncrementValue_; }
  void setAltIncrementValue(double value) { altIncrementValue_ = value; }

  // The type of the mouse event the slider is handling now; nothing outside its mouse handlers (an action
  // sent for any other reason).
  std::optional<pal::EventType> currentEventType() const { return currentEventType_; }
  // While the release action of a cancelled press is sent: the press ended where the slider stands and
  // asks for no further move.
  bool isReportingCancel() const { return reportingCancel_; }

  void mouseDown(const pal::Event& event) override;
  void mouseDragged(const pal::Event& event) override;
  // Sends the action for the release of a tracked press, without the base's release handling.
  void mouseUp(const pal::Event& event) override;

  std::string className() const override { return "KVPPlayerSlider"; }

 protected:
  // A press cancelled before its release (the slider disabled or taken away meanwhile) is reported as a
  // release, so the target's seek ends too.
  void trackingDidCancel() override;

 private:
  // Notes the event for the actions sent while it is handled.
  class CurrentEvent {
   public:
    CurrentEvent(KVPPlayerSlider& slider, const pal::Event& event);
    CurrentEvent(KVPPlayerSlider& slider, pal::EventType type);
    ~CurrentEvent();
    CurrentEvent(const CurrentEvent&) = delete;
    CurrentEvent& operator=(const CurrentEvent&) = delete;

   private:
    KVPPlayerSlider& slider_;
    std::optional<pal::EventType> previous_;
  };

  double altIncrementValue_ = 0;
  std::optional<pal::EventType> currentEventType_;
  bool reportingCancel_ = false;
};
