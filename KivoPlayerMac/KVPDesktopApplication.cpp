#include "KivoPlayerMac/KVPDesktopApplication.h"

#include <mpv/client.h>

#include <cstdlib>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"
#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemView.h"
#include "KVPPlatform/GUIs/Player/ScreenShot/KVPPScreenShotController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistClearController.h"
#include "KVPPlatform/Subtitle/SubtitleAlert.h"
#include "KVPView/Category/ViewThreadSafe.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"
#include "pal/gtk/AlertDialog.h"
#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/WindowPresenter.h"
#include "pal/ui/WindowNotifications.h"

namespace {

std::string applicationIdentifier() {
  return pal::Bundle::mainBundle()->bundleIdentifier().value_or("com.wexmoor.kivoplayermac");
}

void quitActivated(GSimpleAction*, GVariant*, gpointer data) {
  static_cast<KVPDesktopApplication*>(data)->quit();
}

// A pinch on the main window at the middle of its content, through the window's host as the desktop's
// zoom gesture delivers one: its start, a change to each scale (the fingers' spread against the start),
// its end.
void pinchActivated(GSimpleAction*, GVariant* scales, gpointer data) {
  const auto& controller = static_cast<KVPDesktopApplication*>(data)->delegate()->mainWindowController();
  pal::Window* window = controller && controller->isWindowLoaded() ? controller->window().get() : nullptr;
  pal::gtk::HostWindow* host = window ? pal::gtk::HostWindow::hostFor(window) : nullptr;
  if (!host) {
    return;
  }
  const pal::Size content = window->contentSize();
  if (!host->pinchBegan(content.width / 2, content.height / 2)) {
    return;
  }
  gsize count = 0;
  const auto* each = static_cast<const double*>(g_variant_get_fixed_array(scales, &count, sizeof(double)));
  for (gsize i = 0; i < count; ++i) {
    host->pinchChanged(each[i]);
  }
  host->pinchEnded(false);
}

// The menu's delegate restyles its rows as the highlight moves; a menu without one gets the same here.
void highlightRow(pal::Menu& menu, const pal::Ref<pal::MenuItem>& item) {
  if (auto delegate = KVPMenuAdditions::delegate(menu)) {
    delegate->willHighlightItem(menu, item);
    return;
  }
  for (const auto& each : menu.items()) {
    if (auto row = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*each))) {
      row->updateHighlightState(each == item);
    }
  }
}

}  // namespace

KVPDesktopApplication::KVPDesktopApplication()
    : delegate_(std::make_shared<KivoPlayerMacDelegate>()),
      application_(std::make_unique<pal::gtk::Application>(applicationIdentifier(), this, /*unique=*/true)) {}

KVPDesktopApplication::~KVPDesktopApplication() {
  if (quitIdle_) {
    g_source_remove(quitIdle_);
  }
}

void KVPDesktopApplication::installProcessHooks() {
  ThreadSafe::load();
}

int KVPDesktopApplication::run(int argc, char** argv) {
  installProcessHooks();
  // The usage reports watch the interface from before the launch (they send nothing unless the collect
  // address and key are set).
  KVPDataReportHooks::install();
  GSimpleAction* quitAction = g_simple_action_new("quit", nullptr);
  g_signal_connect(quitAction, "activate", G_CALLBACK(&quitActivated), this);
  g_action_map_add_action(G_ACTION_MAP(application_->gtkApplication()), G_ACTION(quitAction));
  g_object_unref(quitAction);
  const char* quitAccels[] = {"<Control>q", nullptr};
  gtk_application_set_accels_for_action(application_->gtkApplication(), "app.quit", quitAccels);
  // A switch the program's tests use and nothing else sets: PLAYER_TEST_PINCH adds the action
  // "test-pinch" (a list of scales), a pinch on the main window, which a virtual display cannot make.
  if (const char* pinch = std::getenv("PLAYER_TEST_PINCH"); pinch && *pinch) {
    GSimpleAction* pinchAction = g_simple_action_new("test-pinch", G_VARIANT_TYPE("ad"));
    g_signal_connect(pinchAction, "activate", G_CALLBACK(&pinchActivated), this);
    g_action_map_add_action(G_ACTION_MAP(application_->gtkApplication()), G_ACTION(pinchAction));
    g_object_unref(pinchAction);
  }
  return application_->run(argc, argv);
}

void KVPDesktopApplication::quit() {
  if (quitting_) {
    return;
  }
  quitting_ = true;
  closeMainWindow();
  application_->quit();
}

void KVPDesktopApplication::quitWhenMainWindowCloses() {
  const auto& controller = delegate_->mainWindowController();
  if (!controller) {
    return;
  }
  const pal::Ref<pal::Object> window = controller->window();
  // Linux programs end with their last main window: one left running without a window would hold the
  // single-instance name with nothing to show. The window's own close steps (unloading the entry, the
  // incognito purge, saving the playlist) run on the same notice; the quit waits for the next turn.
  mainWindowClosing_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kWindowWillCloseNotification, window, [this](const pal::Notification&) {
        if (!quitting_ && !quitIdle_) {
          quitIdle_ = g_idle_add(&KVPDesktopApplication::quitAfterMainWindowClosed, this);
        }
      });
}

gboolean KVPDesktopApplication::quitAfterMainWindowClosed(gpointer data) {
  auto* self = static_cast<KVPDesktopApplication*>(data);
  self->quitIdle_ = 0;
  self->quit();
  return G_SOURCE_REMOVE;
}

void KVPDesktopApplication::closeMainWindow() {
  const auto& controller = delegate_->mainWindowController();
  if (controller && controller->isWindowLoaded() && controller->window()->isVisible()) {
    controller->window()->performClose();
  }
}

bool KVPDesktopApplication::rendererAvailable() const {
  if (!gdk_display_get_default()) {
    return false;
  }
  // The video view draws through libmpv's renderer: it must be there to be made.
  mpv_handle* handle = mpv_create();
  if (!handle) {
    return false;
  }
  mpv_destroy(handle);
  return true;
}

void KVPDesktopApplication::showAlert(const std::string& message,
                                      const std::string& information,
                                      const std::string& button,
                                      pal::Window* over) {
  pal::gtk::HostWindow* host = over ? pal::gtk::HostWindow::hostFor(over) : nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(host ? host->gtkWindow() : nullptr, GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", message.c_str());
  if (!information.empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", information.c_str());
  }
  pal::gtk::AlertDialog::giveRoom(dialog,
                                  gtk_dialog_add_button(GTK_DIALOG(dialog), button.c_str(), GTK_RESPONSE_OK));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(g_main_loop_quit), loop);
  gtk_window_present(GTK_WINDOW(dialog));
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  gtk_window_destroy(GTK_WINDOW(dialog));
}

void KVPDesktopApplication::installMenuAlertAndClipboardHooks() {
  // Context menus: rows are labelled and ticked as their row view shows them; the menu's delegate hears
  // it open and close (the scene keeps its controls while a menu is up).
  pal::gtk::ContextMenuPopup::install({
      [](const pal::MenuItem& item) {
        if (auto row = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(item))) {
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
  KVPMenuAdditions::setCancelTrackingHandler([](pal::Menu&) { pal::gtk::ContextMenuPopup::closeCurrent(); });

  SubtitleAlert::setPresenter([this](const pal::Ref<pal::Window>& window,
                                     const SubtitleAlert::AlertContent& content,
                                     const SubtitleAlert::CompletionHandler& handler) {
    pal::Window* over = window ? window.get() : nullptr;
    if (!over && delegate_->mainWindowController()) {
      over = delegate_->mainWindowController()->window().get();
    }
    showAlert(content.messageText, {}, content.buttonTitle, over);
    if (handler) {
      // The sheet's one button: the first button's response.
      handler(1000);
    }
  });

  // The playlist's confirm-and-clear sheet: a modal dialog over the window that asked (else the main
  // window); the answer comes later, through the dialog's response.
  KVPPlaylistClearController::setPresenter([this](pal::Window* window,
                                                  const KVPPlaylistClearController::AlertContent& content,
                                                  KVPPlaylistClearController::CompletionHandler handler) {
    pal::Window* over = window;
    if (!over && delegate_->mainWindowController()) {
      over = delegate_->mainWindowController()->window().get();
    }
    pal::gtk::HostWindow* host = over ? pal::gtk::HostWindow::hostFor(over) : nullptr;
    pal::gtk::AlertDialog::begin(
        host ? host->gtkWindow() : nullptr,
        {pal::gtk::AlertDialog::Style::Warning, content.messageText, {}, content.buttonTitles},
        std::move(handler));
  });

  // The menu's notices (a service this copy has not set): a dialog over the main window, not waited for.
  delegate_->setNoticePresenter([this](const std::string& message, const std::string& information) {
    const auto& controller = delegate_->mainWindowController();
    pal::Window* over = controller ? controller->window().get() : nullptr;
    pal::gtk::HostWindow* host = over ? pal::gtk::HostWindow::hostFor(over) : nullptr;
    pal::gtk::AlertDialog::begin(host ? host->gtkWindow() : nullptr,
                                 {pal::gtk::AlertDialog::Style::Informational, message, information,
                                  {pal::Bundle::mainBundle()->localizedString("OK", "", "")}},
                                 nullptr);
  });

  // The feedback window's success sheet: an informational dialog over the window, not waited for; the
  // window goes on with its page until the user dismisses it.
  KVPBrowserWindowController::setSheetPresenter([](const pal::Ref<pal::Window>& window,
                                                   const KVPBrowserWindowController::Alert& alert,
                                                   std::function<void()> dismissed) {
    pal::gtk::HostWindow* host = window ? pal::gtk::HostWindow::hostFor(window.get()) : nullptr;
    GtkWidget* dialog =
        gtk_message_dialog_new(host ? host->gtkWindow() : nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                               GTK_BUTTONS_NONE, "%s", alert.messageText.c_str());
    pal::gtk::AlertDialog::giveRoom(
        dialog, gtk_dialog_add_button(GTK_DIALOG(dialog), alert.buttonTitle.c_str(), GTK_RESPONSE_OK));
    auto* pending = new std::function<void()>(std::move(dismissed));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int, gpointer data) {
          auto* done = static_cast<std::function<void()>*>(data);
          auto call = std::move(*done);
          *done = nullptr;
          gtk_window_destroy(GTK_WINDOW(shown));
          if (call) {
            call();
          }
        }),
        pending, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        static_cast<GConnectFlags>(0));
    gtk_window_present(GTK_WINDOW(dialog));
  });

  // A picture copied in the program is on the desktop's clipboard as well.
  clipboard_ = std::make_unique<pal::gtk::ClipboardBridge>();
  KVPPScreenShotController::generalPasteboard()->setChangeHandler(
      [this](pal::Pasteboard& pasteboard) { clipboard_->write(pasteboard); });
}

void KVPDesktopApplication::installWindowHooks() {
  pal::gtk::WindowPresenter* presenter = application_->windowPresenter();
  if (presenter) {
    if (auto visible = presenter->screenVisibleFrame(nullptr)) {
      KVPScreenWindow::setMainScreenVisibleFrame(*visible);
    }
  }
  WindowTop::setPlatformToggleFullScreen([this](pal::Window& window, const pal::Ref<pal::Object>&) {
    if (pal::gtk::WindowPresenter* host = application_->windowPresenter()) {
      host->hostFor(window).toggleFullScreen();
    }
  });
  WindowTop::followFullScreenNotices();
}

void KVPDesktopApplication::applicationWillFinishLaunching(pal::gtk::Application&) {
  installWindowHooks();
  delegate_->setRendererCheck([this] { return rendererAvailable(); });
  delegate_->setAlertPresenter(
      [this](const std::string& message, const std::string& information, const std::string& button) {
        showAlert(message, information, button);
      });
  delegate_->setTerminateHandler([this] {
    std::fprintf(stderr, "The player cannot show video here: no video output could be made.\n");
    quitting_ = true;
    application_->quit();
  });
  delegate_->applicationWillFinishLaunching();
}

void KVPDesktopApplication::applicationDidFinishLaunching(pal::gtk::Application&) {
  delegate_->setQuitHandler([this] { quit(); });
  installMenuAlertAndClipboardHooks();
  delegate_->applicationDidFinishLaunching();
  // The main menu as the main window's menu bar.
  const auto& controller = delegate_->mainWindowController();
  pal::gtk::WindowPresenter* presenter = application_->windowPresenter();
  if (controller && delegate_->mainMenu() && presenter) {
    menuBar_ = std::make_unique<pal::gtk::MenuBarBridge>(delegate_->mainMenu()->mainMenu());
    presenter->hostFor(*controller->window()).setMenuBar(menuBar_->makeMenuBar());
  }
  // The player's window is dark throughout: the welcome and playlist pages' translucent grounds and the
  // margins around the video lie on black, not on the desktop theme's light window background.
  if (controller && presenter) {
    presenter->hostFor(*controller->window()).setUnderlayColor(pal::Color::blackColor());
  }
  quitWhenMainWindowCloses();
}

void KVPDesktopApplication::openFiles(pal::gtk::Application&, const std::vector<std::string>& paths) {
  delegate_->applicationOpenFiles(paths);
}

void KVPDesktopApplication::openURLs(pal::gtk::Application&, const std::vector<std::string>& urls) {
  for (const auto& url : urls) {
    delegate_->handleURLEvent(mediaURLForOpenedURL(url));
  }
}

std::string KVPDesktopApplication::mediaURLForOpenedURL(const std::string& url) {
  const std::string prefix = std::string(kURLScheme) + ":";
  if (url.size() < prefix.size() || pal::toLower(std::string_view(url).substr(0, prefix.size())) != prefix) {
    return url;
  }
  return "file:" + url.substr(prefix.size());
}

void KVPDesktopApplication::applicationShouldHandleReopen(pal::gtk::Application&) {
  const auto& controller = delegate_->mainWindowController();
  delegate_->applicationShouldHandleReopen(controller && controller->window()->isVisible());
}

void KVPDesktopApplication::applicationWillTerminate(pal::gtk::Application&) {
  // A quit that did not come through the quit command (a signal) still saves what the window holds.
  quitting_ = true;
  closeMainWindow();
  mainWindowClosing_ = {};
  delegate_->applicationWillTerminate();
  KVPPScreenShotController::generalPasteboard()->setChangeHandler(nullptr);
  SubtitleAlert::setPresenter(nullptr);
  KVPPlaylistClearController::setPresenter(nullptr);
  KVPMenuAdditions::setCancelTrackingHandler(nullptr);
  // Preference saves coalesce: the newest values of the last changes may still wait for their write, and
  // the spaces are not sure to be destroyed (which would wait) before the process ends.
  KVPPStorageManager::shared()->waitForPendingSaves();
}
