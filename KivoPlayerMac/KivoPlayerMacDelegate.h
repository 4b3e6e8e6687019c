#pragma once
// KivoPlayerMacDelegate: the program's application delegate. To the application controller's launch it adds,
// in order: crash reporting, the plug-in configurations, logging and the automatic update check.

#include <memory>

#include "KVPPlatform/GUIs/Main/KVPPlatformDelegate.h"
#include "KVPPlatform/GUIs/Preferences/KVPAppPreferenceRouter.h"
#include "KivoPlayerMac/KVPCrashReporter.h"

// The preference router is made with the delegate, before the launch: it registers the preferences window and
// seeds the preferences' first values before anything reads them.
class KivoPlayerMacDelegate : public KVPPlatformDelegate {
 public:
  void applicationWillFinishLaunching() override;
  void applicationDidFinishLaunching() override;
  // Nothing: what the program keeps is saved when the main window closes.
  void applicationWillTerminate() override {}

  // The update command of the main menu.
  void checkUpdateAction();
  void checkUpdate(pal::Object*) override { checkUpdateAction(); }

  void initializeVynComponent();
  void loadPluginConfigurations();
  void initializeLogsComponent();
  void initializeUpdaterComponent();

  const std::unique_ptr<KVPCrashReporter>& crashReporter() const { return crashReporter_; }

  std::string className() const override { return "KivoPlayerMacDelegate"; }

 private:
  std::unique_ptr<KVPCrashReporter> crashReporter_;
  pal::Ref<KVPAppPreferenceRouter> preferenceRouter_;
};
