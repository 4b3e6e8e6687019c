#pragma once
// KVPScreenWindow: a headless pal::Window with a place on the screen (frame origin, y up), a title, a level,
// an on-screen state and the decoration switches of the application's small windows; it centres itself
// over a reference window or on the screen when it is shown. Main thread only.

#include <cstdint>
#include <string>

#include "pal/ui/Window.h"

class KVPScreenWindow : public pal::Window {
 public:
  // The platform's window levels the application uses.
  static constexpr int kNormalWindowLevel = 0;
  static constexpr int kFloatingWindowLevel = 3;

  // A window whose content view is a plain view of the size.
  static pal::Ref<KVPScreenWindow> make(pal::Size contentSize);
  KVPScreenWindow(PrivateTag tag, pal::Size contentSize) : pal::Window(tag, contentSize, 1) {}

  // The visible frame of the main screen, which windows are centred on when no reference window is shown:
  // the desktop's (KVPDesktop).
  static pal::Rect mainScreenVisibleFrame();

  // The zoom and minimise buttons of the title bar, hidden from view or not.
  bool isZoomButtonHidden() const { return zoomButtonHidden_; }
  bool isMiniaturizeButtonHidden() const { return miniaturizeButtonHidden_; }
  void setStandardButtonsHidden(bool zoomHidden, bool miniaturizeHidden);

  // The frame in screen coordinates: the origin set last with the size of title bar, toolbar and content;
  // while a desktop shows the window, where the desktop has it.
  pal::Rect screenFrame() const;
  void setFrameOrigin(pal::Point origin) {
    origin_ = origin;
    placed_ = true;
  }
  // Moves and resizes the window; the content area takes what the decorations leave. A headless window
  // takes the final frame at once; whether the change was asked to animate is kept for the host.
  void setFrame(pal::Rect frame, bool display, bool animate);
  bool lastFrameChangeAnimated() const { return lastAnimated_; }
  // Centres the frame in the main screen's visible frame.
  void center();

  // Shown: ordered in and not minimised. A closed window can be ordered in again.
  bool isOnScreen() const { return orderedIn_ && !isMiniaturized(); }
  // Orders the window in (from the Dock too) and makes it key.
  void makeKeyAndOrderFront();
  void close() {
    orderedIn_ = false;
    performClose();
  }
  bool performAction(std::string_view action, pal::Control& sender) override;
  // Escape in full screen leaves it, as the desktop's windows do, through the program's full-screen toggle;
  // every other key goes on to the next responder.
  void keyDown(const pal::Event& event) override;
  static constexpr std::uint16_t kEscapeKeyCode = 53;

  // Shows the window as the application's small windows are shown: a window that is not on screen is first
  // centred over the reference window when that one is on screen, otherwise on the screen; a window on
  // screen keeps its place. Then it comes to the front.
  void showCenteredOverWindow(const KVPScreenWindow* reference);

  std::string className() const override { return "KVPScreenWindow"; }

 private:
  double decorationHeight() const { return frame().size.height - contentSize().height; }

  pal::Point origin_;
  bool zoomButtonHidden_{false};
  bool miniaturizeButtonHidden_{false};
  bool lastAnimated_{false};
  bool orderedIn_{false};
  bool placed_{false};  // the program chose the origin; otherwise the desktop places the window
};
