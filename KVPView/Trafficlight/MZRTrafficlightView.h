#pragma once
// MZRTrafficlightView: hosts a window's close, minimise and zoom buttons in an area of the window's
// content (for windows that draw their own title area). It installs the buttons the window's style calls
// for when it enters a window, shows their symbols while the mouse is over the group, redraws them when
// the window's key state changes, disables closing while a sheet is open, hides each button the window
// hides (its standard-button state), and uninstalls itself when it leaves the window. The area between the
// buttons is the window's title area (a drag there moves the window). Main thread only.

#include <vector>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/View.h"
#include "pal/ui/WindowButton.h"

class MZRTrafficlightView : public pal::View {
 public:
  explicit MZRTrafficlightView(pal::Rect frame = {});

  // Makes the buttons for the window's style, lays them out across area (view coordinates), wires them to
  // the window and tracks the mouse over area. Installing again replaces what an earlier install made.
  void installTrafficlight(pal::Rect area);
  // Stops following the window and removes the buttons (the hover area stays until the next install).
  void uninstallTrafficlight();
  // Marks the buttons for redraw.
  void updateTrafficlight();

  const pal::Ref<pal::WindowButton>& closeButton() const { return closeButton_; }
  const pal::Ref<pal::WindowButton>& minimizeButton() const { return minimizeButton_; }
  const pal::Ref<pal::WindowButton>& zoomButton() const { return zoomButton_; }
  const pal::Ref<pal::TrackingArea>& buttonArea() const { return buttonArea_; }

  // Whether the window's last mouse location lies in the hover area: the buttons show their symbols then.
  bool mouseInGroup(const pal::WindowButton& button) const;

  bool isFlipped() const override { return true; }
  bool mouseDownCanMoveWindow() const override { return true; }
  // A click in an inactive window reaches the buttons at once.
  bool acceptsFirstMouse(const pal::Event* /*event*/) const { return true; }

  void mouseEntered(const pal::Event& event) override;
  void mouseExited(const pal::Event& event) override;
  void viewWillMoveToWindow(pal::Window* newWindow) override;
  void viewDidMoveToWindow() override;

  void windowWillBeginSheet(const pal::Notification& notification);
  void windowDidEndSheet(const pal::Notification& notification);
  void windowDidResignKey(const pal::Notification& notification);
  void windowDidBecomeKey(const pal::Notification& notification);
  void windowStandardButtonsDidChange(const pal::Notification& notification);

  std::string className() const override { return "MZRTrafficlightView"; }

 private:
  bool isAboutMyWindow(const pal::Notification& notification) const;
  void followHiddenButtons();
  pal::Ref<pal::WindowButton> makeButton(pal::WindowButtonKind kind, const char* action, unsigned styleMask);

  pal::Ref<pal::WindowButton> closeButton_;
  pal::Ref<pal::WindowButton> minimizeButton_;
  pal::Ref<pal::WindowButton> zoomButton_;
  pal::Ref<pal::TrackingArea> buttonArea_;
  std::vector<pal::ObservationToken> observations_;
};
