#pragma once
// KVPAppPreferenceRouter: made once at start-up, before the main window reads any preference. It hands the
// application's preferences window (through KVPPreferencesDefaults) to the framework's router, which owns
// it from then on, and gives the application's preferences their first values. Main thread only.

#include <string>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class KVPAppPreferenceRouter : public pal::Object {
 public:
  // The name of the folder, under the user's Pictures folder, that screenshots go to.
  static constexpr char kScreenShotFolderName[] = "KivoPlayer";

  // Runs loadPreference, then initializationPreferance.
  KVPAppPreferenceRouter();

  std::string className() const override { return "KVPAppPreferenceRouter"; }

  // Makes sure the item classes are registered, then builds the window and its assembler and registers
  // the assembler with MZRPreferenceRouter::defaultRouter(). Keeps no reference to either.
  void loadPreference();
  // Seeds the preferences that have no value yet; the screenshot folder is made when needed and stored at
  // every start.
  void initializationPreferance();
  // Stores the value under the key in the global space only when the key has no value.
  void initializationPreferenceItem(const std::string& key, const pal::Value& value);

  // The user's Pictures folder followed by "/KivoPlayer".
  static std::string screenShotFolderPath();
};
