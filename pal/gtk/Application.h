#pragma once
// pal::gtk::Application: starts GTK and runs the GUI: it drives pal's main run loop from GLib's main
// context, installs the GTK open panel, idle inhibit and the window host as the process defaults while it
// runs, reports launch and what to open to its delegate, posts the application notices (launching, active,
// resigning, terminating), quits on SIGINT and SIGTERM as on its quit command, and runs until quit().
//
// A unique application is one process per user session: a second start hands its files and URLs to the
// first over the session bus and ends. Main thread only.

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "pal/gtk/ApplicationDelegate.h"
#include "pal/gtk/GObjectPtr.h"

namespace pal::gtk {

class MainLoopSource;
class WindowPresenter;

class Application {
 public:
  // `identifier` is the reverse-DNS application id; the delegate is borrowed and must outlive run().
  Application(std::string identifier, ApplicationDelegate* delegate, bool unique = false);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs until quit(); answers the process exit status. A second start of a unique application answers 0
  // once the first has taken its files.
  int run(int argc, char** argv);
  void quit();
  GtkApplication* gtkApplication() const { return application_.get(); }
  WindowPresenter* windowPresenter() const { return presenter_.get(); }
  // Whether a window of the application has the focus.
  bool isActive() const { return active_; }
  // The running application, or nullptr.
  static Application* current();

 private:
  static void startup(GApplication*, gpointer self);
  static void activate(GApplication*, gpointer self);
  static void open(GApplication*, GFile** files, int count, const char* hint, gpointer self);
  static void shutdown(GApplication*, gpointer self);
  static gboolean quitSignal(gpointer self);
  static void windowFocusChanged(GObject*, GParamSpec*, gpointer self);
  static void windowAdded(GtkApplication*, GtkWindow* window, gpointer self);
  void finishLaunching();
  void updateActive();

  GObjectPtr<GtkApplication> application_;
  ApplicationDelegate* delegate_;
  std::unique_ptr<MainLoopSource> loopSource_;
  std::shared_ptr<WindowPresenter> presenter_;
  bool launched_ = false;
  bool held_ = false;
  bool active_ = false;
  guint sigint_ = 0;
  guint sigterm_ = 0;
};

}  // namespace pal::gtk
