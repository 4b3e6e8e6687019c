#include "pal/gtk/FileChooserBackend.h"

#include "pal/gtk/HostWindow.h"

namespace pal::gtk {

struct FileChooserBackend::Shown {
  FileChooserBackend* backend;
  const OpenPanel* panel;
  GtkFileChooserNative* dialog;
  Completion done;
};

FileChooserBackend::FileChooserBackend() = default;

FileChooserBackend::~FileChooserBackend() {
  for (auto& [panel, shown] : shown_) {
    g_signal_handlers_disconnect_by_data(shown->dialog, shown.get());
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(shown->dialog));
    g_object_unref(shown->dialog);
  }
}

void FileChooserBackend::present(OpenPanel& panel, Window* parent, Completion done) {
  const bool folders = panel.canChooseDirectories() && !panel.canChooseFiles();
  HostWindow* host = HostWindow::hostFor(parent);
  std::string title = !panel.title().empty()     ? panel.title()
                      : !panel.message().empty() ? panel.message()
                                                 : "Open";
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), host ? host->gtkWindow() : nullptr,
      folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      panel.prompt().empty() ? nullptr : panel.prompt().c_str(), nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), panel.allowsMultipleSelection());
  if (!folders && !panel.allowedFileTypes().empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, title.c_str());
    for (const auto& type : panel.allowedFileTypes()) {
      gtk_file_filter_add_suffix(filter, type.c_str());  // GTK matches suffixes without regard to case
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    g_object_unref(filter);
  }
  // The map owns the record until the dialog answers or the panel is dismissed.
  auto shown = std::make_unique<Shown>(Shown{this, &panel, dialog, std::move(done)});
  g_signal_connect(dialog, "response", G_CALLBACK(&FileChooserBackend::responded), shown.get());
  shown_[&panel] = std::move(shown);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void FileChooserBackend::responded(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* record = static_cast<Shown*>(data);
  auto node = record->backend->shown_.extract(record->panel);
  std::unique_ptr<Shown> shown = std::move(node.mapped());
  std::vector<URL> urls;
  if (response == GTK_RESPONSE_ACCEPT) {
    GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
      auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
      if (char* path = g_file_get_path(file)) {
        urls.push_back(URL::fileURLWithPath(path));
        g_free(path);
      }
      g_object_unref(file);
    }
    g_object_unref(files);
  }
  g_signal_handlers_disconnect_by_data(dialog, data);
  g_object_unref(dialog);
  // The dialog answers from GTK's own loop on the main thread; the panel wants it on the main thread too.
  shown->done(response == GTK_RESPONSE_ACCEPT ? ModalResponse::OK : ModalResponse::Cancel, std::move(urls));
}

void FileChooserBackend::dismiss(OpenPanel& panel) {
  auto found = shown_.find(&panel);
  if (found == shown_.end()) {
    return;
  }
  std::unique_ptr<Shown> shown = std::move(found->second);
  shown_.erase(found);
  g_signal_handlers_disconnect_by_data(shown->dialog, shown.get());
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(shown->dialog));
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(shown->dialog));
  g_object_unref(shown->dialog);
}

}  // namespace pal::gtk
