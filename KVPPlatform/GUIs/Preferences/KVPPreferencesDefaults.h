#pragma once
// KVPPreferencesDefaults: the assembler of the application's preferences window. It lays out the three
// toolbar pages (General, Play, Picture) from the registered item classes and opens the window on
// Command-comma (Control-comma here: the framework's Command modifier on Linux). Main thread only.

#include <string>

#include "MZRPreferences/MZRPreferenceDefaults.h"

class KVPPreferencesDefaults : public MZRPreferenceDefaults {
 public:
  // The key code of the comma key.
  static constexpr std::uint16_t kCommaKeyCode = 43;

  KVPPreferencesDefaults(pal::Ref<MZRPreferencesWindowController> controller,
                         const std::string& managerIdentifier)
      : MZRPreferenceDefaults(std::move(controller), managerIdentifier) {}

  std::string className() const override { return "KVPPreferencesDefaults"; }

  // One page per toolbar entry, in order, each holding the items the registered classes make for it.
  void loadDefaults() override;
  // Command (the framework's modifier) with the comma key; other modifiers may be held as well.
  bool canAcceptEvent(const pal::Event& event) override;
};
