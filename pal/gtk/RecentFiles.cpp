/*
 * Reads and edits the desktop's shared recent-files list, keeping to the entries registered under
 * this program's application name. Listing and clearing both go through that filter, so the name
 * must be the same as when the files were noted.
 */
#include "pal/gtk/RecentFiles.h"

#include <algorithm>
#include <utility>

namespace pal::gtk {

namespace {

// Entries this process may touch: those GTK registered under this program's name.
bool isOurs(GtkRecentInfo* info) {
  const char* name = g_get_application_name();
  return name && gtk_recent_info_has_application(info, name);
}

}  // namespace

// The manager is borrowed, not referenced: one passed in must outlive this object.
RecentFiles::RecentFiles(GtkRecentManager* manager)
    : manager_(manager ? manager : gtk_recent_manager_get_default()) {}

bool RecentFiles::noteURL(const URL& url) {
  if (!url.isFileURL()) {
    return false;
  }
  return gtk_recent_manager_add_item(manager_, url.absoluteString().c_str());
}

std::vector<std::string> RecentFiles::recentURIs() const {
  std::vector<std::pair<time_t, std::string>> entries;
  GList* items = gtk_recent_manager_get_items(manager_);
  for (GList* item = items; item; item = item->next) {
    auto* info = static_cast<GtkRecentInfo*>(item->data);
    if (isOurs(info)) {
      entries.emplace_back(g_date_time_to_unix(gtk_recent_info_get_modified(info)),
                           gtk_recent_info_get_uri(info));
    }
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
  // Times are whole seconds; the stable sort leaves entries of the same second in the manager's
  // order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> uris;
  for (auto& entry : entries) {
    uris.push_back(std::move(entry.second));
  }
  return uris;
}

void RecentFiles::clear() {
  // The loop runs over a copied list, so removals do not disturb it.
  for (const auto& uri : recentURIs()) {
    gtk_recent_manager_remove_item(manager_, uri.c_str(), nullptr);
  }
}

}  // namespace pal::gtk
