#pragma once
// pal::gtk::ApplicationDelegate: what the GTK application tells the program: about to launch, launched,
// files and URLs to open (given on the command line, by the desktop, or by a second start handing them to
// this one), asked to come back with no file, about to end.

#include <string>
#include <vector>

namespace pal::gtk {

class Application;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // Once, when GTK has started and before anything is opened.
  virtual void applicationWillFinishLaunching(Application&) {}
  // Once, before the first open.
  virtual void applicationDidFinishLaunching(Application&) {}
  virtual void openFiles(Application&, const std::vector<std::string>& paths) { (void)paths; }
  // URLs of schemes other than file: (the program's own scheme).
  virtual void openURLs(Application&, const std::vector<std::string>& urls) { (void)urls; }
  // A later start without files (the desktop's launcher clicked again).
  virtual void applicationShouldHandleReopen(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
};

}  // namespace pal::gtk
