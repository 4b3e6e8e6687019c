#pragma once
// pal::gtk::RecentFiles: the desktop's list of recently used files (GtkRecentManager): note a file URL,
// list this application's entries, clear them.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "pal/foundation/URL.h"
#include "pal/ui/DocumentController.h"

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

// The application's recent documents kept in the desktop's recent-files list.
class RecentDocumentsBackend : public DocumentController::Backend {
 public:
  void noteNewRecentDocumentURL(const URL& url) override { files_.noteURL(url); }
  std::vector<std::string> recentDocumentURLs() const override { return files_.recentURIs(); }
  void clearRecentDocuments() override { files_.clear(); }

 private:
  RecentFiles files_;
};

}  // namespace pal::gtk
