/*
 * Translates between a pal pasteboard and GDK clipboard content. Writing makes one content
 * provider for each kind of data found and offers them as a union; reading asks for a file list
 * first and turns to text in a second asynchronous call. A heap-allocated request carries the
 * caller's callback along that chain, and the step that ends it frees the request.
 */
#include "pal/gtk/ClipboardBridge.h"

#include <memory>
#include <vector>

namespace pal::gtk {

namespace {

struct ReadRequest {
  GdkClipboard* clipboard;
  std::function<void(Ref<Pasteboard>)> done;
};

// Takes the request back into a unique_ptr, so it is freed on return. When the read fails the
// pasteboard stays empty, and the callback still runs.
void textRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ReadRequest> request(static_cast<ReadRequest*>(data));
  auto pasteboard = Pasteboard::make("general");
  if (char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr)) {
    auto item = PasteboardItem::make();
    item->setString(text, kPasteboardTypeString);
    pasteboard->writeObjects({item.get()});
    g_free(text);
  }
  request->done(pasteboard);
}

void filesRead(GObject* source, GAsyncResult* result, gpointer data) {
  const GValue* value = gdk_clipboard_read_value_finish(GDK_CLIPBOARD(source), result, nullptr);
  std::vector<std::string> paths;
  if (value && G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    GSList* files = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
    for (GSList* item = files; item; item = item->next) {
      // A file without a local path gives null and is skipped; if that leaves no paths, text is
      // read instead.
      if (char* path = g_file_get_path(G_FILE(item->data))) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    // Only the list cells are ours to free; the files belong to the GdkFileList.
    g_slist_free(files);
  }
  if (paths.empty()) {
    // The request passes on to textRead() still unowned, so it must not be wrapped before this
    // point.
    gdk_clipboard_read_text_async(GDK_CLIPBOARD(source), nullptr, textRead, data);
    return;
  }
  std::unique_ptr<ReadRequest> request(static_cast<ReadRequest*>(data));
  auto pasteboard = Pasteboard::make("general");
  pasteboard->setFileNames(paths);
  request->done(pasteboard);
}

}  // namespace

ClipboardBridge::ClipboardBridge(GdkDisplay* display)
    : clipboard_(gdk_display_get_clipboard(display ? display : gdk_display_get_default())) {}

bool ClipboardBridge::write(const Pasteboard& pasteboard) {
  std::vector<GdkContentProvider*> providers;
  const std::vector<std::string> paths = pasteboard.fileNames();
  if (!paths.empty()) {
    GSList* files = nullptr;
    // Prepending from the back keeps the order: for a, b the list is first b, then a, b.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
      files = g_slist_prepend(files, g_file_new_for_path(it->c_str()));
    }
    GdkFileList* list = gdk_file_list_new_from_list(files);
    g_slist_free_full(files, g_object_unref);
    providers.push_back(gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list));
    g_boxed_free(GDK_TYPE_FILE_LIST, list);
  }
  if (auto png = pasteboard.propertyListForType(kPasteboardTypePNG); png && png->asBytes()) {
    GBytes* bytes = g_bytes_new(png->asBytes()->data(), png->asBytes()->size());
    GdkTexture* texture = gdk_texture_new_from_bytes(bytes, nullptr);
    g_bytes_unref(bytes);
    if (texture) {
      providers.push_back(gdk_content_provider_new_typed(GDK_TYPE_TEXTURE, texture));
      g_object_unref(texture);
    }
  }
  if (auto text = pasteboard.propertyListForType(kPasteboardTypeString); text && text->asString()) {
    providers.push_back(gdk_content_provider_new_typed(G_TYPE_STRING, text->asString()->c_str()));
  }
  if (providers.empty()) {
    return false;
  }
  // The union takes over the references to the providers, so only the union is released below.
  GdkContentProvider* provider = gdk_content_provider_new_union(providers.data(), providers.size());
  const bool set = gdk_clipboard_set_content(clipboard_, provider);
  g_object_unref(provider);
  return set;
}

void ClipboardBridge::read(std::function<void(Ref<Pasteboard>)> done) {
  auto request = std::make_unique<ReadRequest>(ReadRequest{clipboard_, std::move(done)});
  gdk_clipboard_read_value_async(clipboard_, GDK_TYPE_FILE_LIST, G_PRIORITY_DEFAULT, nullptr, filesRead,
                                 request.release());
}

}  // namespace pal::gtk
