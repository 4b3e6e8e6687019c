#pragma once
// KVPDesktopApplication: the program on the desktop. It runs the GTK application (one process per session:
// a second start hands its files to the first), gives the application delegate its launch, open and
// terminate calls, installs the application's desktop (KVPGtkDesktop) for the screens, gives the main
// window its menu bar, and runs the quit command (which closes the main window first, so the playlist and
// the playing entry's position are saved). Closing the main window quits the program as the quit command
// does.

#include <memory>
#include <string>
#include <vector>

#include "KivoPlayerMac/KivoPlayerMacDelegate.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/gtk/Application.h"
#include "pal/gtk/ApplicationDelegate.h"
#include "pal/gtk/MenuBarBridge.h"

class KVPDesktopApplication : public pal::gtk::ApplicationDelegate {
 public:
  KVPDesktopApplication();
  ~KVPDesktopApplication() override;

  // Installs the process-wide hooks first, then runs the application until it quits.
  int run(int argc, char** argv);
  // The hooks that act on every view of the process (the check of redraws asked for off the main thread),
  // before any view exists. Idempotent.
  static void installProcessHooks();
  // Closes the main window (saving what it holds), then ends the application.
  void quit();

  const pal::Ref<KivoPlayerMacDelegate>& delegate() const { return delegate_; }

  void applicationWillFinishLaunching(pal::gtk::Application&) override;
  void applicationDidFinishLaunching(pal::gtk::Application&) override;
  void openFiles(pal::gtk::Application&, const std::vector<std::string>& paths) override;
  void openURLs(pal::gtk::Application&, const std::vector<std::string>& urls) override;
  void applicationShouldHandleReopen(pal::gtk::Application&) override;
  void applicationWillTerminate(pal::gtk::Application&) override;

  // The program's URL scheme, as its desktop entry declares it: "kivoplayer:///<path>" names the local
  // media file at <path>, as a file URL would.
  static constexpr const char* kURLScheme = "kivoplayer";
  // The URL a URL handed to the program opens: a URL of the program's scheme (in any case) becomes the
  // file URL it names; any other URL is kept as it is.
  static std::string mediaURLForOpenedURL(const std::string& url);

 private:
  void closeMainWindow();
  // Closing the main window (its close button, the desktop's close) quits, once its close has saved.
  void quitWhenMainWindowCloses();
  static gboolean quitAfterMainWindowClosed(gpointer self);

  pal::Ref<KivoPlayerMacDelegate> delegate_;
  std::unique_ptr<pal::gtk::Application> application_;
  std::unique_ptr<pal::gtk::MenuBarBridge> menuBar_;
  pal::ObservationToken mainWindowClosing_;
  guint quitIdle_ = 0;
  bool quitting_ = false;
};
