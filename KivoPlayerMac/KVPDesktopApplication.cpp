#include "KivoPlayerMac/KVPDesktopApplication.h"

#include <cstdlib>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"
#include "KVPView/Category/ViewThreadSafe.h"
#include "KivoPlayerMac/KVPGtkDesktop.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"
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

void KVPDesktopApplication::applicationWillFinishLaunching(pal::gtk::Application& application) {
  // The one desktop the screens reach, for the life of the GTK application.
  KVPDesktop::install(std::make_shared<KVPGtkDesktop>(
      application,
      [this]() -> pal::Window* {
        const auto& controller = delegate_->mainWindowController();
        return controller ? controller->window().get() : nullptr;
      },
      [this] { quit(); }));
  delegate_->applicationWillFinishLaunching();
}

void KVPDesktopApplication::applicationDidFinishLaunching(pal::gtk::Application&) {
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
  KVPDesktop::install(nullptr);
  // Preference saves coalesce: the newest values of the last changes may still wait for their write, and
  // the spaces are not sure to be destroyed (which would wait) before the process ends.
  KVPPStorageManager::shared()->waitForPendingSaves();
}
