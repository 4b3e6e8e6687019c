#pragma once
// KVPDesktop: everything the application's screens ask of the desktop they run on: switching a window in
// and out of full screen, the screen's visible frame, alerts (the one way a dialog is shown, always
// answered later through its completion), the clipboard, opening an address with the desktop's default
// application, revealing a file in the file manager, closing a context menu being tracked, whether video
// can be shown, and ending the program. The program installs its desktop once at launch; with none
// installed the headless desktop below answers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"

namespace pal {
class Menu;
class Pasteboard;
class Window;
}  // namespace pal

class KVPDesktop {
 public:
  enum class AlertStyle { Warning, Informational, Critical };
  struct Alert {
    AlertStyle style = AlertStyle::Warning;
    std::string message;
    std::string information;           // the smaller text under the message; may be empty
    std::vector<std::string> buttons;  // in order, the first is the default one
  };
  // The answers: the first button 1000, the next 1001 and so on; a dialog closed without a button 0.
  static constexpr long kFirstButtonResponse = 1000;
  static constexpr long kDismissedResponse = 0;
  using AlertCompletion = std::function<void(long response)>;

  virtual ~KVPDesktop() = default;

  // Switches the window in or out of full screen; the desktop posts the window's full-screen notices.
  virtual void toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender) = 0;
  // The visible frame of the main screen (origin at its bottom left), where windows are centred.
  virtual pal::Rect mainScreenVisibleFrame() = 0;

  // Shows the alert as a modal dialog over the window (null: over the main window, if there is one) and
  // returns at once; the completion (which may be empty) runs once with the answer.
  virtual void beginAlert(pal::Window* over, const Alert& alert, AlertCompletion completion) = 0;

  // Puts the pasteboard's first item on the desktop's clipboard.
  virtual void copyToClipboard(const pal::Pasteboard& pasteboard) = 0;
  // Opens the address with the desktop's default application for it; answers whether the desktop took it.
  virtual bool openURL(const std::string& address) = 0;
  // Shows the file selected in the desktop's file manager.
  virtual void revealFile(const std::string& path) = 0;
  // Closes the context menu (and the menus it was opened from) while it is shown.
  virtual void cancelMenuTracking(pal::Menu& menu) = 0;

  // Whether video can be shown here (a display and the engine's video output).
  virtual bool canShowVideo() = 0;
  // Ends the program as its quit command does.
  virtual void quit() = 0;

  // The installed desktop, or the headless one.
  static std::shared_ptr<KVPDesktop> current();
  // Installs the desktop for the process (null: the headless one again); answers the one installed before.
  static std::shared_ptr<KVPDesktop> install(std::shared_ptr<KVPDesktop> desktop);
};

// The desktop of a process that shows nothing: full screen is toggled in the window's own state, the
// screen is 1920 x 1080 less a 25-point menu bar, alerts are logged and answered as dismissed at once,
// addresses and files are logged and not opened, video counts as available and quitting does nothing.
class KVPHeadlessDesktop : public KVPDesktop {
 public:
  static pal::Rect screenVisibleFrame() { return pal::Rect(0, 0, 1920, 1055); }

  void toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender) override;
  pal::Rect mainScreenVisibleFrame() override { return screenVisibleFrame(); }
  void beginAlert(pal::Window* over, const Alert& alert, AlertCompletion completion) override;
  void copyToClipboard(const pal::Pasteboard&) override {}
  bool openURL(const std::string& address) override;
  void revealFile(const std::string& path) override;
  void cancelMenuTracking(pal::Menu&) override {}
  bool canShowVideo() override { return true; }
  void quit() override {}
};
