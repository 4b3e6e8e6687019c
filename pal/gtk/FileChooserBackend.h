#pragma once
// pal::gtk::FileChooserBackend: shows pal::OpenPanel through the desktop's native file chooser
// (GtkFileChooserNative, a portal where there is one), modal over the parent window's GtkWindow. A panel
// that allows files and folders gets GTK's own chooser with a second button that chooses folders, since the
// native one cannot take a button of its own. The type filter bears the panel's name for its types.

#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "pal/ui/OpenPanel.h"

namespace pal::gtk {

class FileChooserBackend : public OpenPanelBackend {
 public:
  // The button that chooses folders, and its answer.
  static constexpr const char* kChooseFoldersLabel = "Open _Folder";
  static constexpr int kChooseFoldersResponse = 1;
  // The filter's name when the panel gives none.
  static constexpr const char* kDefaultFilterName = "Supported Files";

  FileChooserBackend();
  ~FileChooserBackend() override;
  void present(OpenPanel& panel, Window* parent, Completion done) override;
  void dismiss(OpenPanel& panel) override;

 private:
  struct Shown;
  static void responded(GObject* dialog, int response, gpointer shown);
  std::map<const OpenPanel*, std::unique_ptr<Shown>> shown_;
};

}  // namespace pal::gtk
