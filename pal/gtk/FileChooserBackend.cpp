/*
 * Shows an open panel as a GTK file chooser and reports the choice once through the panel's
 * completion. present picks the kind of chooser, connects its response signal and files a record
 * under the panel's address; the record then leaves the map by an answer in responded, by dismiss
 * or with the backend. Only an answer calls the completion. Each path disconnects the signal
 * before the record is freed, because the handler holds a raw pointer to it.
 */
#include "pal/gtk/FileChooserBackend.h"

#include "pal/gtk/HostWindow.h"

namespace pal::gtk {

// Serves as the signal's user data, so its address must stay put while the chooser is open; the
// map holds it by unique_ptr for that. The panel pointer is also its map key.
struct FileChooserBackend::Shown {
  FileChooserBackend* backend;
  const OpenPanel* panel;
  GObject* dialog;  // a GtkFileChooserNative, or a GtkFileChooserDialog for files and folders
  bool native;
  Completion done;
};

namespace {

// Closes and drops a chooser of either kind.
void destroyChooser(GObject* dialog, bool native) {
  if (native) {
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
  } else {
    // Destroying the window drops GTK's own reference to the toplevel; the unref below drops the
    // one present took.
    gtk_window_destroy(GTK_WINDOW(dialog));
  }
  g_object_unref(dialog);
}

// Files without a local path are left out. With foldersOnly each file's type is looked up on disk,
// so choosing "film.mkv" and "Films" together yields just "Films".
std::vector<URL> urlsOf(GListModel* files, bool foldersOnly) {
  std::vector<URL> urls;
  for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
    auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
    const bool keep = !foldersOnly ||
                      g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY;
    // The path is not asked for when the file is filtered out, so one null test covers both cases.
    if (char* path = keep ? g_file_get_path(file) : nullptr) {
      urls.push_back(URL::fileURLWithPath(path));
      g_free(path);
    }
    g_object_unref(file);
  }
  return urls;
}

}  // namespace

FileChooserBackend::FileChooserBackend() = default;

FileChooserBackend::~FileChooserBackend() {
  for (auto& [panel, shown] : shown_) {
    g_signal_handlers_disconnect_by_data(shown->dialog, shown.get());
    destroyChooser(shown->dialog, shown->native);
  }
}

void FileChooserBackend::present(OpenPanel& panel, Window* parent, Completion done) {
  // A panel that allows neither files nor folders falls through to the plain file chooser, as does
  // one that allows files alone.
  const bool folders = panel.canChooseDirectories() && !panel.canChooseFiles();
  const bool filesAndFolders = panel.canChooseDirectories() && panel.canChooseFiles();
  HostWindow* host = HostWindow::hostFor(parent);
  GtkWindow* parentWindow = host ? host->gtkWindow() : nullptr;
  std::string title = !panel.title().empty()     ? panel.title()
                      : !panel.message().empty() ? panel.message()
                                                 : "Open";
  GObject* dialog = nullptr;
  if (filesAndFolders) {
    // A GTK chooser opening files walks into a folder rather than choosing it: a second button chooses
    // the folders selected, or the folder shown when none is. The native chooser takes no extra button.
    dialog = G_OBJECT(gtk_file_chooser_dialog_new(
        title.c_str(), parentWindow, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
        kChooseFoldersLabel, kChooseFoldersResponse,
        panel.prompt().empty() ? "_Open" : panel.prompt().c_str(), GTK_RESPONSE_ACCEPT, nullptr));
    // GTK owns toplevel windows itself, so this adds a reference for the record, matching the one
    // the native chooser's constructor hands over.
    g_object_ref_sink(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  } else {
    dialog = G_OBJECT(gtk_file_chooser_native_new(
        title.c_str(), parentWindow,
        folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        panel.prompt().empty() ? nullptr : panel.prompt().c_str(), nullptr));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  }
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), panel.allowsMultipleSelection());
  // Suffixes and MIME types go into one filter, and a file passes when it matches any of them.
  if (!folders && (!panel.allowedFileTypes().empty() || !panel.allowedContentTypes().empty())) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, panel.allowedFileTypesName().empty()
                                         ? kDefaultFilterName
                                         : panel.allowedFileTypesName().c_str());
    for (const auto& type : panel.allowedFileTypes()) {
      gtk_file_filter_add_suffix(filter, type.c_str());  // GTK matches suffixes without regard to case
    }
    for (const auto& type : panel.allowedContentTypes()) {
      gtk_file_filter_add_mime_type(filter, type.c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    g_object_unref(filter);
  }
  // The map owns the record until the dialog answers or the panel is dismissed.
  auto shown = std::make_unique<Shown>(Shown{this, &panel, dialog, !filesAndFolders, std::move(done)});
  g_signal_connect(dialog, "response", G_CALLBACK(&FileChooserBackend::responded), shown.get());
  // The record is stored before the chooser is shown, because responded expects to find it in the
  // map.
  shown_[&panel] = std::move(shown);
  if (filesAndFolders) {
    gtk_window_present(GTK_WINDOW(dialog));
  } else {
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }
}

void FileChooserBackend::responded(GObject* dialog, int response, gpointer data) {
  auto* record = static_cast<Shown*>(data);
  // Taking the record out first keeps it alive for this call and leaves the panel's slot free, so
  // the completion may present the same panel again.
  auto node = record->backend->shown_.extract(record->panel);
  std::unique_ptr<Shown> shown = std::move(node.mapped());
  const bool chosen = response == GTK_RESPONSE_ACCEPT || response == kChooseFoldersResponse;
  std::vector<URL> urls;
  if (chosen) {
    GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    urls = urlsOf(files, response == kChooseFoldersResponse);
    g_object_unref(files);
    // Reached when no folder was selected, even if files were: the folder on display becomes the
    // choice.
    if (urls.empty() && response == kChooseFoldersResponse) {
      if (GFile* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))) {
        if (char* path = g_file_get_path(folder)) {
          urls.push_back(URL::fileURLWithPath(path));
          g_free(path);
        }
        g_object_unref(folder);
      }
    }
  }
  g_signal_handlers_disconnect_by_data(dialog, data);
  // A native chooser is already hidden when it answers, so dropping the reference is enough; the
  // GtkFileChooserDialog stays open until it is destroyed.
  if (shown->native) {
    g_object_unref(dialog);
  } else {
    destroyChooser(dialog, false);
  }
  // The dialog answers from GTK's own loop on the main thread; the panel wants it on the main thread too.
  const ModalResponse answer = chosen && !urls.empty() ? ModalResponse::OK : ModalResponse::Cancel;
  shown->done(answer, std::move(urls));
}

// Does nothing for a panel that is not on show, for instance one already answered.
void FileChooserBackend::dismiss(OpenPanel& panel) {
  auto found = shown_.find(&panel);
  if (found == shown_.end()) {
    return;
  }
  std::unique_ptr<Shown> shown = std::move(found->second);
  shown_.erase(found);
  g_signal_handlers_disconnect_by_data(shown->dialog, shown.get());
  destroyChooser(shown->dialog, shown->native);
}

}  // namespace pal::gtk
