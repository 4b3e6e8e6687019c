#include "pal/gtk/Application.h"

#include <glib-unix.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/FileChooserBackend.h"
#include "pal/gtk/GtkDisplaySleepAssertion.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/gtk/RecentFiles.h"
#include "pal/gtk/RendererChoice.h"
#include "pal/gtk/UncompositedPopups.h"
#include "pal/gtk/WebKitWebViewEngine.h"
#include "pal/gtk/WindowPresenter.h"
#include "pal/foundation/ApplicationNotifications.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/DraggingSession.h"
#include "pal/ui/Event.h"
#include "pal/ui/OpenPanel.h"
#include "pal/ui/Window.h"

// After our own headers: Xlib defines macros (Bool, Status) that clash with names in them.
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace pal::gtk {

namespace {
Application* running = nullptr;

void postNotice(const char* name) {
  NotificationCenter::defaultCenter().post(name, nullptr);
}

// Ties the windows to the desktop entry named after the application id: the windows' icon is the theme
// icon of that name (GTK also puts it into _NET_WM_ICON on X11) and, on X11, the class of WM_CLASS is the
// id, which the entry names as its StartupWMClass. Runs before the first window is made.
void adoptApplicationIdentity(GApplication* application) {
  const char* identifier = g_application_get_application_id(application);
  if (!identifier) {
    return;
  }
  gtk_window_set_default_icon_name(identifier);
  GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    gdk_x11_display_set_program_class(display, identifier);
  }
#endif
  // The icon's own folders, so it is found where the program runs from: the resources' icon theme
  // folders in the build tree, <prefix>/share/icons when installed under a prefix the desktop does not
  // search.
  const std::filesystem::path root = Bundle::mainBundle()->bundlePath();
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(display);
  for (const auto& folder : {root / "resources" / "icons", root.parent_path() / "icons"}) {
    std::error_code error;
    if (std::filesystem::is_directory(folder / "hicolor", error)) {
      gtk_icon_theme_add_search_path(theme, folder.c_str());
    }
  }
}
}  // namespace

Application::Application(std::string identifier, ApplicationDelegate* delegate, bool unique)
    : application_(GObjectPtr<GtkApplication>::adopt(gtk_application_new(
          identifier.c_str(),
          static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | (unique ? G_APPLICATION_DEFAULT_FLAGS
                                                                              : G_APPLICATION_NON_UNIQUE))))),
      delegate_(delegate) {
  g_signal_connect(application_.get(), "startup", G_CALLBACK(&Application::startup), this);
  g_signal_connect(application_.get(), "activate", G_CALLBACK(&Application::activate), this);
  g_signal_connect(application_.get(), "open", G_CALLBACK(&Application::open), this);
  g_signal_connect(application_.get(), "shutdown", G_CALLBACK(&Application::shutdown), this);
  g_signal_connect(application_.get(), "window-added", G_CALLBACK(&Application::windowAdded), this);
}

Application::~Application() {
  g_signal_handlers_disconnect_by_data(application_.get(), this);
}

Application* Application::current() {
  return running;
}

int Application::run(int argc, char** argv) {
  running = this;
  const int status = g_application_run(G_APPLICATION(application_.get()), argc, argv);
  running = nullptr;
  return status;
}

void Application::quit() {
  if (held_) {
    held_ = false;
    g_application_release(G_APPLICATION(application_.get()));
  }
  g_application_quit(G_APPLICATION(application_.get()));
}

gboolean Application::quitSignal(gpointer data) {
  static_cast<Application*>(data)->quit();
  return G_SOURCE_CONTINUE;
}

void Application::startup(GApplication*, gpointer data) {
  auto* self = static_cast<Application*>(data);
  // Before any window exists: a window's renderer is chosen when it is realised.
  RendererChoice::apply(gdk_display_get_default());
  adoptApplicationIdentity(G_APPLICATION(self->application_.get()));
  UncompositedPopups::follow(gdk_display_get_default());
  self->loopSource_ = std::make_unique<MainLoopSource>();
  // The application stays up without windows until it is told to quit.
  g_application_hold(G_APPLICATION(self->application_.get()));
  self->held_ = true;
  int doubleClickMs = 400;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-double-click-time", &doubleClickMs, nullptr);
  }
  Event::setDoubleClickInterval(doubleClickMs / 1000.0);
  DisplaySleepAssertion::setCurrent(std::make_shared<GtkDisplaySleepAssertion>(self->application_.get()));
  OpenPanel::setBackend(std::make_shared<FileChooserBackend>());
  DocumentController::setBackend(std::make_shared<RecentDocumentsBackend>());
  WebKitWebViewEngine::install();
  self->presenter_ = std::make_shared<WindowPresenter>(self->application_.get());
  Window::setHost(self->presenter_);
  // The pointer hidden while the program hides it (until the mouse moves) over every window.
  Cursor::setHiddenUntilMouseMovesHandler([](bool hidden) { HostWindow::followHiddenPointer(hidden); });
  ContextMenuPopup::install({});
  // A drag that a view of a window begins runs in that window (a playlist cell being reordered).
  DraggingSession::setSessionStarter(
      [](const Ref<DraggingSession>& session) { HostWindow::beginSessionDragFor(session); });
  // An interrupt or a polite kill ends the program as its quit command does, so nothing is lost.
  self->sigint_ = g_unix_signal_add(SIGINT, &Application::quitSignal, self);
  self->sigterm_ = g_unix_signal_add(SIGTERM, &Application::quitSignal, self);
  postNotice(kApplicationWillFinishLaunchingNotification);
  if (self->delegate_) {
    self->delegate_->applicationWillFinishLaunching(*self);
  }
}

void Application::finishLaunching() {
  if (!launched_) {
    launched_ = true;
    if (delegate_) {
      delegate_->applicationDidFinishLaunching(*this);
    }
    postNotice(kApplicationDidFinishLaunchingNotification);
  }
}

void Application::activate(GApplication*, gpointer data) {
  auto* self = static_cast<Application*>(data);
  if (self->launched_) {
    if (self->delegate_) {
      self->delegate_->applicationShouldHandleReopen(*self);
    }
    return;
  }
  self->finishLaunching();
}

void Application::open(GApplication*, GFile** files, int count, const char*, gpointer data) {
  auto* self = static_cast<Application*>(data);
  std::vector<std::string> paths;
  std::vector<std::string> urls;
  for (int i = 0; i < count; ++i) {
    if (g_file_has_uri_scheme(files[i], "file")) {
      if (char* path = g_file_get_path(files[i])) {
        paths.emplace_back(path);
        g_free(path);
      }
    } else if (char* uri = g_file_get_uri(files[i])) {
      urls.emplace_back(uri);
      g_free(uri);
    }
  }
  // Files that arrive with the start are queued by the delegate before the window exists; later ones go to
  // the window at once.
  if (self->delegate_ && !self->launched_) {
    if (!paths.empty()) {
      self->delegate_->openFiles(*self, paths);
    }
    if (!urls.empty()) {
      self->delegate_->openURLs(*self, urls);
    }
    self->finishLaunching();
    return;
  }
  self->finishLaunching();
  if (self->delegate_ && !paths.empty()) {
    self->delegate_->openFiles(*self, paths);
  }
  if (self->delegate_ && !urls.empty()) {
    self->delegate_->openURLs(*self, urls);
  }
}

void Application::windowAdded(GtkApplication*, GtkWindow* window, gpointer data) {
  g_signal_connect(window, "notify::is-active", G_CALLBACK(&Application::windowFocusChanged), data);
}

void Application::windowFocusChanged(GObject*, GParamSpec*, gpointer data) {
  static_cast<Application*>(data)->updateActive();
}

void Application::updateActive() {
  bool anyActive = false;
  for (GList* item = gtk_application_get_windows(application_.get()); item; item = item->next) {
    if (gtk_window_is_active(GTK_WINDOW(item->data))) {
      anyActive = true;
      break;
    }
  }
  if (anyActive == active_) {
    return;
  }
  if (anyActive) {
    // GTK tells only that a window has the focus now: "will become" comes just before "did become", as
    // the pair of the resigning side does.
    postNotice(kApplicationWillBecomeActiveNotification);
    active_ = true;
    postNotice(kApplicationDidBecomeActiveNotification);
  } else {
    postNotice(kApplicationWillResignActiveNotification);
    active_ = false;
    postNotice(kApplicationDidResignActiveNotification);
  }
}

void Application::shutdown(GApplication*, gpointer data) {
  auto* self = static_cast<Application*>(data);
  postNotice(kApplicationWillTerminateNotification);
  if (self->delegate_) {
    self->delegate_->applicationWillTerminate(*self);
  }
  if (self->sigint_) {
    g_source_remove(self->sigint_);
  }
  if (self->sigterm_) {
    g_source_remove(self->sigterm_);
  }
  self->sigint_ = self->sigterm_ = 0;
  for (GList* item = gtk_application_get_windows(self->application_.get()); item; item = item->next) {
    g_signal_handlers_disconnect_by_data(item->data, self);
  }
  ContextMenuPopup::uninstall();
  DraggingSession::setSessionStarter(nullptr);
  Cursor::setHiddenUntilMouseMovesHandler(nullptr);
  Window::setHost(nullptr);
  if (self->presenter_) {
    self->presenter_->closeAll();
  }
  self->presenter_.reset();
  OpenPanel::setBackend(nullptr);
  DocumentController::setBackend(nullptr);
  WebView::setEngineFactory(nullptr);
  DisplaySleepAssertion::setCurrent(nullptr);
  self->loopSource_.reset();
}

}  // namespace pal::gtk
