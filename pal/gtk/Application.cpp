#include "pal/gtk/Application.h"

#include <vector>

#include "pal/gtk/FileChooserBackend.h"
#include "pal/gtk/GtkDisplaySleepAssertion.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/ui/Event.h"
#include "pal/ui/OpenPanel.h"

namespace pal::gtk {

namespace {
Application* running = nullptr;
}

Application::Application(std::string identifier, ApplicationDelegate* delegate)
    : application_(GObjectPtr<GtkApplication>::adopt(gtk_application_new(
          identifier.c_str(),
          static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN | G_APPLICATION_NON_UNIQUE)))),
      delegate_(delegate) {
  g_signal_connect(application_.get(), "startup", G_CALLBACK(&Application::startup), this);
  g_signal_connect(application_.get(), "activate", G_CALLBACK(&Application::activate), this);
  g_signal_connect(application_.get(), "open", G_CALLBACK(&Application::open), this);
  g_signal_connect(application_.get(), "shutdown", G_CALLBACK(&Application::shutdown), this);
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

void Application::startup(GApplication*, gpointer data) {
  auto* self = static_cast<Application*>(data);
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
}

void Application::finishLaunching() {
  if (!launched_) {
    launched_ = true;
    if (delegate_) {
      delegate_->applicationDidFinishLaunching(*this);
    }
  }
}

void Application::activate(GApplication*, gpointer data) {
  static_cast<Application*>(data)->finishLaunching();
}

void Application::open(GApplication*, GFile** files, int count, const char*, gpointer data) {
  auto* self = static_cast<Application*>(data);
  self->finishLaunching();
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    if (char* path = g_file_get_path(files[i])) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  if (self->delegate_ && !paths.empty()) {
    self->delegate_->openFiles(*self, paths);
  }
}

void Application::shutdown(GApplication*, gpointer data) {
  auto* self = static_cast<Application*>(data);
  if (self->delegate_) {
    self->delegate_->applicationWillTerminate(*self);
  }
  OpenPanel::setBackend(nullptr);
  DisplaySleepAssertion::setCurrent(nullptr);
  self->loopSource_.reset();
}

}  // namespace pal::gtk
