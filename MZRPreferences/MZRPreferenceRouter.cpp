/*
 * Keeps a process-wide list of item classes and opens a preferences window when an assembler
 * accepts a key press. All routers share the one mutex-guarded list, and a router serves it to its
 * assemblers as their data source. Adding an assembler starts the key-down monitor if none is
 * running, and the destructor removes it. A router must be owned by a shared pointer before
 * assemblers are added, because it hands out references to itself.
 */
#include "MZRPreferences/MZRPreferenceRouter.h"

#include <algorithm>
#include <mutex>

#include "MZRPreferences/MZRPreferenceDefaults.h"
#include "MZRPreferences/MZRPreferenceItemClass.h"

namespace {

struct ItemClassRegistry {
  std::mutex mutex;
  std::vector<pal::Class*> classes;
};

ItemClassRegistry& itemClassRegistry() {
  static ItemClassRegistry* const classes = new ItemClassRegistry;  // filled during start-up, kept until exit
  return *classes;
}

}  // namespace

MZRPreferenceRouter::~MZRPreferenceRouter() {
  deactiveShortcutEventMonitorIfNeeded();
}

pal::Ref<MZRPreferenceRouter> MZRPreferenceRouter::defaultRouter() {
  // The heap-allocated reference is never deleted, so the default router lives until exit and its
  // destructor does not run.
  static const pal::Ref<MZRPreferenceRouter>* const router =
      new pal::Ref<MZRPreferenceRouter>(std::make_shared<MZRPreferenceRouter>());
  return *router;
}

bool MZRPreferenceRouter::registerPreferenceClass(pal::Class* cls) {
  if (!cls || !cls->isSubclassOfClass(MZRPreferenceItemClass::rootClass())) {
    return false;
  }
  ItemClassRegistry& classes = itemClassRegistry();
  std::lock_guard lock(classes.mutex);
  // Registering a class again keeps its first position and still returns true.
  if (std::find(classes.classes.begin(), classes.classes.end(), cls) == classes.classes.end()) {
    classes.classes.push_back(cls);
  }
  return true;
}

std::vector<pal::Class*> MZRPreferenceRouter::allRegisterPreferenceClasses() {
  ItemClassRegistry& classes = itemClassRegistry();
  std::lock_guard lock(classes.mutex);
  // The copy is made while the lock is held, so callers can walk the result without locking.
  return classes.classes;
}

void MZRPreferenceRouter::addPreferenceDefaults(const pal::Ref<MZRPreferenceDefaults>& defaults) {
  if (!defaults) {
    return;
  }
  if (defaults->dataSource()) {
    defaults->setDataSource(nullptr);
  }
  preferenceDefaults_.push_back(defaults);
  defaults->setDataSource(sharedFrom<MZRPreferenceRouter>());
  activeShortcutEventMonitorIfNeeded();
}

void MZRPreferenceRouter::activeShortcutEventMonitorIfNeeded() {
  // Zero stands for no monitor, so later assemblers share the one already running.
  if (shortcutEventMonitor_ == 0) {
    activeShortcutEventMonitor();
  }
}

void MZRPreferenceRouter::deactiveShortcutEventMonitorIfNeeded() {
  if (shortcutEventMonitor_ != 0) {
    deactiveShortcutEventMonitor();
  }
}

void MZRPreferenceRouter::activeShortcutEventMonitor() {
  // The handler holds the router weakly; a strong reference would let the monitor keep the router
  // alive, and the destructor that removes the monitor would not run.
  pal::Weak<MZRPreferenceRouter> weakRouter = sharedFrom<MZRPreferenceRouter>();
  shortcutEventMonitor_ = MZRLocalEventMonitor::addLocalMonitorForEvents(
      kMZREventMaskKeyDown, [weakRouter](const pal::Event& event) -> std::optional<pal::Event> {
        if (auto router = weakRouter.lock()) {
          return router->handleKeyDown(event);
        }
        return event;
      });
}

void MZRPreferenceRouter::deactiveShortcutEventMonitor() {
  MZRLocalEventMonitor::removeMonitor(shortcutEventMonitor_);
  shortcutEventMonitor_ = 0;
}

pal::Event MZRPreferenceRouter::handleKeyDown(const pal::Event& event) {
  // A copy: showing a window may add assemblers.
  const std::vector<pal::Ref<MZRPreferenceDefaults>> assemblers = preferenceDefaults_;
  for (const auto& defaults : assemblers) {
    // Assemblers are asked in the order they were added, and the first to accept the event ends
    // the search, so one key press shows at most one window from here.
    if (defaults->canAcceptEvent(event)) {
      defaults->showPreferenceWindow(shared_from_this());
      break;
    }
  }
  return event;
}

// The answer is the same for every assembler; a class decides through
// preferenceItemForManagerIdentifier whether it has an item for a given page.
std::vector<pal::Class*> MZRPreferenceRouter::preferenceClassesForDefaults(MZRPreferenceDefaults&) {
  return allRegisterPreferenceClasses();
}
