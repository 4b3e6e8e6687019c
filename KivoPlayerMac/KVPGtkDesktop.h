#pragma once
// KVPGtkDesktop: the application's desktop (KVPDesktop) on GTK: full screen and the screen's frame through
// the application's window presenter, alerts as modal message dialogs (pal::gtk::AlertDialog, answered
// through their completion), the display's clipboard, addresses through GIO's default applications, files
// revealed over the session bus's file-manager interface, and the context menus drawn with the program's
// own row views. Made by the desktop application once its GTK application has started. Main thread only.

#include <functional>
#include <memory>

#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "pal/gtk/ClipboardBridge.h"

namespace pal::gtk {
class Application;
}

class KVPGtkDesktop : public KVPDesktop {
 public:
  // `mainWindow` answers the window an alert without one goes over (null: none); `quit` ends the program.
  // Makes the context menus show the program's row views, ticks and menu delegates (until the GTK
  // application shuts down).
  KVPGtkDesktop(pal::gtk::Application& application,
                std::function<pal::Window*()> mainWindow,
                std::function<void()> quit);

  void toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender) override;
  pal::Rect mainScreenVisibleFrame() override;
  void beginAlert(pal::Window* over, const Alert& alert, AlertCompletion completion) override;
  void copyToClipboard(const pal::Pasteboard& pasteboard) override;
  // An empty address is refused; a failure is logged.
  bool openURL(const std::string& address) override;
  // An empty path does nothing. The request is not waited for.
  void revealFile(const std::string& path) override;
  void cancelMenuTracking(pal::Menu& menu) override;
  // A display, and the engine's video output.
  bool canShowVideo() override;
  void quit() override;

 private:
  pal::gtk::Application& application_;
  std::function<pal::Window*()> mainWindow_;
  std::function<void()> quit_;
  std::unique_ptr<pal::gtk::ClipboardBridge> clipboard_;
};
