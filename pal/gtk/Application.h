#pragma once
// pal::gtk::Application: starts GTK and runs the GUI: it drives pal's main run loop from GLib's main
// context, installs the GTK open panel and idle inhibit as the process defaults while it runs, reports
// launch and files to open to its delegate, and runs until quit() is asked. Main thread only.

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "pal/gtk/ApplicationDelegate.h"
#include "pal/gtk/GObjectPtr.h"

namespace pal::gtk {

class MainLoopSource;

class Application {
 public:
  // `identifier` is the reverse-DNS application id; the delegate is borrowed and must outlive run().
  Application(std::string identifier, ApplicationDelegate* delegate);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs until quit(); answers the process exit status.
  int run(int argc, char** argv);
  void quit();
  GtkApplication* gtkApplication() const { return application_.get(); }
  // The running application, or nullptr.
  static Application* current();

 private:
  static void startup(GApplication*, gpointer self);
  static void activate(GApplication*, gpointer self);
  static void open(GApplication*, GFile** files, int count, const char* hint, gpointer self);
  static void shutdown(GApplication*, gpointer self);
  void finishLaunching();

  GObjectPtr<GtkApplication> application_;
  ApplicationDelegate* delegate_;
  std::unique_ptr<MainLoopSource> loopSource_;
  bool launched_ = false;
  bool held_ = false;
};

}  // namespace pal::gtk
