#pragma once
// pal::gtk::ApplicationDelegate: what the GTK application tells the program: launched, files to open
// (paths given on the command line or by the desktop), about to end.

#include <string>
#include <vector>

namespace pal::gtk {

class Application;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // Once, before the first open.
  virtual void applicationDidFinishLaunching(Application&) {}
  virtual void openFiles(Application&, const std::vector<std::string>& paths) { (void)paths; }
  virtual void applicationWillTerminate(Application&) {}
};

}  // namespace pal::gtk
