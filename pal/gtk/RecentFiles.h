#pragma once
// pal::gtk::RecentFiles: the desktop's list of recently used files (GtkRecentManager): note a file URL,
// list this application's entries, clear them.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "pal/foundation/URL.h"

namespace pal::gtk {

class RecentFiles {
 public:
  // The default manager when null (it writes $XDG_DATA_HOME/recently-used.xbel).
  explicit RecentFiles(GtkRecentManager* manager = nullptr);

  // false for a URL that is not a file URL or that GTK refuses.
  bool noteURL(const URL& url);
  // The file URLs this application noted, newest first.
  std::vector<std::string> recentURIs() const;
  // Forgets every entry this application noted.
  void clear();

 private:
  GtkRecentManager* manager_;
};

}  // namespace pal::gtk
