#pragma once
// pal::gtk::FileChooserBackend: shows pal::OpenPanel through the desktop's native file chooser
// (GtkFileChooserNative, a portal where there is one), modal over the parent window's GtkWindow.
// A chooser picks files or folders, never both: a panel that allows files opens files.

#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "pal/ui/OpenPanel.h"

namespace pal::gtk {

class FileChooserBackend : public OpenPanelBackend {
 public:
  FileChooserBackend();
  ~FileChooserBackend() override;
  void present(OpenPanel& panel, Window* parent, Completion done) override;
  void dismiss(OpenPanel& panel) override;

 private:
  struct Shown;
  static void responded(GtkNativeDialog* dialog, int response, gpointer shown);
  std::map<const OpenPanel*, std::unique_ptr<Shown>> shown_;
};

}  // namespace pal::gtk
