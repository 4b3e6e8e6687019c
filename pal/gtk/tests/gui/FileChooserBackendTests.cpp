// The desktop's file chooser for a panel that takes files and folders: a second button chooses the folder
// shown (or the folders selected), and the type filter bears the panel's name for its types.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <optional>
#include <utility>

#include "pal/gtk/FileChooserBackend.h"
#include "pal/ui/OpenPanel.h"
#include "tests/support/GtkDisplayTest.h"
#include "tests/support/TempDir.h"

namespace pal::gtk {
namespace {

// The tests share one path: present a panel on the backend, run the main loop until the chooser is
// on screen, act on it through GTK, then run the loop again until the callback has filled answer.
class FileChooserBackendTest : public testsupport::GtkDisplayTest {
 protected:
  // The chooser window on screen, if any.
  static GtkWindow* shownChooser() {
    GListModel* windows = gtk_window_get_toplevels();
    GtkWindow* found = nullptr;
    // The loop stops at the first mapped chooser; the mapped check passes over toplevels that
    // exist but are not on screen.
    for (guint i = 0; i < g_list_model_get_n_items(windows) && !found; ++i) {
      auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i));
      if (GTK_IS_FILE_CHOOSER(window) && gtk_widget_get_mapped(GTK_WIDGET(window))) {
        found = window;
      }
      // g_list_model_get_item hands over a reference, which is dropped here, so the pointer
      // returned is borrowed and good while something else keeps the chooser alive.
      g_object_unref(window);
    }
    return found;
  }

  Ref<OpenPanel> mediaPanel() {
    auto panel = OpenPanel::make();
    panel->setAllowedFileTypes({"mp4", "mkv"});
    panel->setAllowedFileTypesName("Media Files");
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    return panel;
  }

  ::testsupport::TempDir dir;
  FileChooserBackend backend;
  // Empty until the callback has run, which lets a wait tell "not answered yet" from an answer
  // with no URLs.
  std::optional<std::pair<ModalResponse, std::vector<URL>>> answer;
};

TEST_F(FileChooserBackendTest, APanelForFilesAndFoldersChoosesTheFolderShownWithItsFolderButton) {
  std::filesystem::create_directories(dir / "Clips");
  auto panel = mediaPanel();
  backend.present(*panel, nullptr, [this](ModalResponse response, std::vector<URL> urls) {
    answer.emplace(response, std::move(urls));
  });
  GtkWindow* chooser = nullptr;
  ASSERT_TRUE(iterateUntil([&] { return (chooser = shownChooser()) != nullptr; }));
  GtkWidget* folders =
      gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), FileChooserBackend::kChooseFoldersResponse);
  ASSERT_NE(folders, nullptr) << "a button that chooses folders";
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(folders)), FileChooserBackend::kChooseFoldersLabel);
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Media Files");

  GFile* clips = g_file_new_for_path((dir / "Clips").c_str());
  ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), clips, nullptr));
  g_object_unref(clips);
  // Clicking before the chooser reports the new folder could answer with the folder shown earlier,
  // so the path is polled first.
  ASSERT_TRUE(iterateUntil([&] {
    GFile* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    char* path = shown ? g_file_get_path(shown) : nullptr;
    const bool there = path && (dir / "Clips").string() == path;
    g_free(path);
    // g_free accepts null but g_object_unref does not, hence the check for a chooser that has no
    // folder yet.
    if (shown) {
      g_object_unref(shown);
    }
    return there;
  }));
  g_signal_emit_by_name(folders, "clicked");
  ASSERT_TRUE(iterateUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->first, ModalResponse::OK);
  // Must stop the test on a wrong size, since front() on an empty vector is undefined.
  ASSERT_EQ(answer->second.size(), 1u);
  EXPECT_EQ(answer->second.front().path(), (dir / "Clips").string());
  EXPECT_TRUE(iterateUntil([] { return shownChooser() == nullptr; }));
}

TEST_F(FileChooserBackendTest, CancelAnswersCancelWithNothingChosen) {
  auto panel = mediaPanel();
  backend.present(*panel, nullptr, [this](ModalResponse response, std::vector<URL> urls) {
    answer.emplace(response, std::move(urls));
  });
  GtkWindow* chooser = nullptr;
  ASSERT_TRUE(iterateUntil([&] { return (chooser = shownChooser()) != nullptr; }));
  // Sends the response a Cancel button would give, without having to find the button.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(iterateUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->first, ModalResponse::Cancel);
  EXPECT_TRUE(answer->second.empty());
}

}  // namespace
}  // namespace pal::gtk
