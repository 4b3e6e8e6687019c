/*
 * Connects the program's desktop interface to GTK and GIO. Construction hooks the program's menu
 * delegates and row views into the GTK context menus; after that, the methods serve single
 * requests by passing them to the window presenter, the alert dialog, the clipboard bridge or the
 * session bus. Where a window, presenter or display may be missing, a request falls back to a
 * plainer answer or does nothing.
 */
#include "KivoPlayerMac/KVPGtkDesktop.h"

#include <gio/gio.h>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaEngine.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemView.h"
#include "pal/gtk/AlertDialog.h"
#include "pal/gtk/Application.h"
#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/WindowPresenter.h"

namespace {

// The menu's delegate restyles its rows as the highlight moves; a menu without one gets the same here.
void highlightRow(pal::Menu& menu, const pal::Ref<pal::MenuItem>& item) {
  // A delegate takes over completely: the loop below doesn't run as well, so the delegate has to
  // restyle the old row and the new one.
  if (auto delegate = KVPMenuAdditions::delegate(menu)) {
    delegate->willHighlightItem(menu, item);
    return;
  }
  // Visits all rows so that the one highlighted before is switched off in the same pass. A null
  // item matches no row and clears the highlight.
  for (const auto& each : menu.items()) {
    if (auto row = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*each))) {
      row->updateHighlightState(each == item);
    }
  }
}

// A value outside the enumeration is shown as a warning, through the default label.
pal::gtk::AlertDialog::Style dialogStyle(KVPDesktop::AlertStyle style) {
  switch (style) {
    case KVPDesktop::AlertStyle::Informational:
      return pal::gtk::AlertDialog::Style::Informational;
    case KVPDesktop::AlertStyle::Critical:
      return pal::gtk::AlertDialog::Style::Critical;
    case KVPDesktop::AlertStyle::Warning:
    default:
      return pal::gtk::AlertDialog::Style::Warning;
  }
}

// The freedesktop file-manager interface: ShowItems(uris, startup id) opens the folders with the items
// selected.
void showItemsInFileManager(const std::string& path) {
  GError* error = nullptr;
  // Blocks until the bus is connected, and hands out a reference that the paths below must give
  // back.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    MZR_LOG_ERROR(std::string("no session bus to reveal a file: ") + (error ? error->message : "unknown"));
    g_clear_error(&error);
    return;
  }
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    g_object_unref(bus);
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri);
  // The "as" in the format consumes the builder, so it needs no clearing, and the call takes over
  // the floating parameters. With no callback given, a missing file manager or a refused request
  // goes unnoticed here. The string was copied into the builder and the pending call holds its own
  // reference to the bus, so both can be released right after.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  g_free(uri);
  g_object_unref(bus);
}

}  // namespace

// None of the menu callbacks captures this object, so they stay valid even if the menus outlive
// it. They are passed by position: title, opening, closing, tick, then the group for the row
// views.
KVPGtkDesktop::KVPGtkDesktop(pal::gtk::Application& application,
                             std::function<pal::Window*()> mainWindow,
                             std::function<void()> quit)
    : application_(application),
      mainWindow_(std::move(mainWindow)),
      quit_(std::move(quit)),
      clipboard_(std::make_unique<pal::gtk::ClipboardBridge>()) {
  // The window presenter's full-screen toggle finishes later: the windows' full-screen bits follow its
  // notices.
  WindowTop::followFullScreenNotices();
  // Context menus: rows are labelled and ticked as their row view shows them; the menu's delegate hears
  // it open and close (the scene keeps its controls while a menu is up).
  pal::gtk::ContextMenuPopup::install({
      [](const pal::MenuItem& item) {
        if (auto row = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(item))) {
          // A row view with an empty title falls through to the item's own title, so the menu line
          // isn't blank on its account.
          if (!row->title().empty()) {
            return row->title();
          }
        }
        return item.title();
      },
      [](pal::Menu& menu) {
        if (auto delegate = KVPMenuAdditions::delegate(menu)) {
          delegate->menuWillOpen(menu);
        }
      },
      [](pal::Menu& menu) {
        if (auto delegate = KVPMenuAdditions::delegate(menu)) {
          delegate->menuDidClose(menu);
        }
      },
      // The tick a row view draws (the current play mode, track, subtitle, content mode).
      [](const pal::MenuItem& item) {
        if (auto row = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(item))) {
          // The row can add a tick but not take one away: when it isn't selected, the item's own
          // state decides.
          if (row->selected()) {
            return pal::ControlState::On;
          }
        }
        return item.state();
      },
      // The rows are the program's own views: icon, highlight, tick and greyed title as they draw them.
      {
          [](const pal::MenuItem& item) { return KVPMenuAdditions::view(item); },
          nullptr,
          [](pal::Menu& menu, const pal::Ref<pal::MenuItem>& item) { highlightRow(menu, item); },
          [](const pal::MenuItem& item) -> std::optional<std::string> {
            if (auto row = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(item))) {
              return row->toolTip();
            }
            return std::nullopt;
          },
      },
  });
}

// Does nothing while the application has no window presenter. The window may not have changed yet
// when this returns.
void KVPGtkDesktop::toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>&) {
  if (pal::gtk::WindowPresenter* presenter = application_.windowPresenter()) {
    presenter->hostFor(window).toggleFullScreen();
  }
}

// Falls back to the headless desktop's frame when there is no presenter or the presenter knows no
// frame, so callers get a rectangle in either case.
pal::Rect KVPGtkDesktop::mainScreenVisibleFrame() {
  if (pal::gtk::WindowPresenter* presenter = application_.windowPresenter()) {
    if (auto visible = presenter->screenVisibleFrame(nullptr)) {
      return *visible;
    }
  }
  return KVPHeadlessDesktop::screenVisibleFrame();
}

void KVPGtkDesktop::beginAlert(pal::Window* over, const Alert& alert, AlertCompletion completion) {
  // The main window is asked for at the time of the alert, not stored, since it may come and go.
  // If there is none, or it has no GTK host, the dialog is opened without a parent.
  if (!over && mainWindow_) {
    over = mainWindow_();
  }
  pal::gtk::HostWindow* host = over ? pal::gtk::HostWindow::hostFor(over) : nullptr;
  pal::gtk::AlertDialog::begin(host ? host->gtkWindow() : nullptr,
                               {dialogStyle(alert.style), alert.message, alert.information, alert.buttons},
                               std::move(completion));
}

void KVPGtkDesktop::copyToClipboard(const pal::Pasteboard& pasteboard) {
  clipboard_->write(pasteboard);
}

bool KVPGtkDesktop::openURL(const std::string& address) {
  if (address.empty()) {
    return false;
  }
  GError* error = nullptr;
  // GIO fills in the error on failure only, and it must be freed by the caller, which is why it is
  // cleared inside the branch below.
  const bool opened = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error);
  if (!opened) {
    MZR_LOG_WARN("Could not open " + address + ": " + (error ? error->message : "unknown error"));
    g_clear_error(&error);
  }
  return opened;
}

void KVPGtkDesktop::revealFile(const std::string& path) {
  if (!path.empty()) {
    showItemsInFileManager(path);
  }
}

// The argument is ignored: whichever context menu is open gets closed.
void KVPGtkDesktop::cancelMenuTracking(pal::Menu&) {
  pal::gtk::ContextMenuPopup::closeCurrent();
}

bool KVPGtkDesktop::canShowVideo() {
  // The display is tested first, so the engine isn't asked about video when there is nothing to
  // draw on.
  return gdk_display_get_default() && ZNPVortaEngine::canRenderVideo();
}

void KVPGtkDesktop::quit() {
  // Calling an empty std::function would throw, hence the test.
  if (quit_) {
    quit_();
  }
}
