#include "MZRPreferences/MZRLocalEventMonitor.h"

#include "pal/ui/Application.h"

// The monitors are the application's: the events the desktop host delivers pass through them
// (pal::Application::sendEvent) before the menus and windows see them.

MZRLocalEventMonitor::Token MZRLocalEventMonitor::addLocalMonitorForEvents(std::uint64_t mask,
                                                                           Handler handler) {
  return pal::Application::shared()->addLocalMonitorForEvents(mask, std::move(handler));
}

void MZRLocalEventMonitor::removeMonitor(Token token) {
  pal::Application::shared()->removeMonitor(token);
}

std::optional<pal::Event> MZRLocalEventMonitor::dispatch(const pal::Event& event) {
  return pal::Application::shared()->runLocalMonitors(event);
}

std::size_t MZRLocalEventMonitor::monitorCount() {
  return pal::Application::shared()->monitorCount();
}
