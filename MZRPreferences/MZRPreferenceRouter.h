#pragma once
// MZRPreferenceRouter: the process-wide entry of the preferences framework. Its class keeps the registry of
// preference item classes; its shared instance keeps the window assemblers, gives them the item classes,
// and watches key-down events so that the first assembler that accepts a key opens its window. The key is
// never swallowed. Main thread only, except the registry, which is safe to fill from any thread.

#include <vector>

#include "MZRPreferences/MZRLocalEventMonitor.h"
#include "MZRPreferences/MZRPreferenceDefaultsDataSource.h"
#include "pal/foundation/Object.h"

class MZRPreferenceRouter : public pal::Object, public MZRPreferenceDefaultsDataSource {
 public:
  MZRPreferenceRouter() = default;
  // Removes the key-down monitor when one is installed.
  ~MZRPreferenceRouter() override;
  std::string className() const override { return "MZRPreferenceRouter"; }

  // The shared router, made once on first use and never released.
  static pal::Ref<MZRPreferenceRouter> defaultRouter();
  // false for null and for classes that are not MZRPreferenceItem or below it; else registers (once).
  static bool registerPreferenceClass(pal::Class* cls);
  static std::vector<pal::Class*> allRegisterPreferenceClasses();

  // Ignores null; becomes the assembler's data source and installs the key-down monitor if needed.
  void addPreferenceDefaults(const pal::Ref<MZRPreferenceDefaults>& defaults);
  void activeShortcutEventMonitorIfNeeded();
  void deactiveShortcutEventMonitorIfNeeded();
  void activeShortcutEventMonitor();
  void deactiveShortcutEventMonitor();

  std::vector<pal::Class*> preferenceClassesForDefaults(MZRPreferenceDefaults& defaults) override;

  const std::vector<pal::Ref<MZRPreferenceDefaults>>& allPreferenceDefaults() const {
    return preferenceDefaults_;
  }
  const std::vector<pal::Ref<MZRPreferenceDefaults>>& preferenceDefaults() const {
    return preferenceDefaults_;
  }
  void setPreferenceDefaults(std::vector<pal::Ref<MZRPreferenceDefaults>> defaults) {
    preferenceDefaults_ = std::move(defaults);
  }
  MZRLocalEventMonitor::Token shortcutEventMonitor() const { return shortcutEventMonitor_; }

 private:
  // Offers a key-down event to the assemblers; answers it unchanged.
  pal::Event handleKeyDown(const pal::Event& event);

  std::vector<pal::Ref<MZRPreferenceDefaults>> preferenceDefaults_;
  MZRLocalEventMonitor::Token shortcutEventMonitor_{0};  // 0: none installed
};
