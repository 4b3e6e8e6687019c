#include "MZRPreferences/MZRLocalEventMonitor.h"

#include <algorithm>
#include <vector>

namespace {

struct Monitor {
  MZRLocalEventMonitor::Token token;
  std::uint64_t mask;
  MZRLocalEventMonitor::Handler handler;
};

struct MonitorList {
  std::vector<Monitor> monitors;
  MZRLocalEventMonitor::Token nextToken = 1;
};

MonitorList& list() {
  static MonitorList* const monitors = new MonitorList;  // lives until the process ends
  return *monitors;
}

}  // namespace

MZRLocalEventMonitor::Token MZRLocalEventMonitor::addLocalMonitorForEvents(std::uint64_t mask,
                                                                           Handler handler) {
  Token token = list().nextToken++;
  list().monitors.push_back(Monitor{token, mask, std::move(handler)});
  return token;
}

void MZRLocalEventMonitor::removeMonitor(Token token) {
  std::erase_if(list().monitors, [&](const Monitor& monitor) { return monitor.token == token; });
}

std::optional<pal::Event> MZRLocalEventMonitor::dispatch(const pal::Event& event) {
  std::uint64_t bit = 1ull << static_cast<unsigned>(event.type());
  // A copy: a handler may add or remove monitors.
  std::vector<Monitor> monitors = list().monitors;
  std::optional<pal::Event> current = event;
  for (const Monitor& monitor : monitors) {
    if (!(monitor.mask & bit) || !monitor.handler) {
      continue;
    }
    current = monitor.handler(*current);
    if (!current) {
      break;
    }
  }
  return current;
}

std::size_t MZRLocalEventMonitor::monitorCount() {
  return list().monitors.size();
}
