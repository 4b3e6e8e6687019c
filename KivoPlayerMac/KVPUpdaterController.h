#pragma once
// KVPUpdaterController: the program's one wrapper around the updater: the automatic check at launch, the
// check the user asks for, and whether the updater may show its window (only while the application is
// active). Made once, never released. Main thread only.

#include <vector>

#include "pal/foundation/NotificationCenter.h"

class KVPUpdaterController {
 public:
  static KVPUpdaterController& defaultUpdater();

  void autoCheckUpdate();
  void activeCheckUpdate();
  void didBecomeActive(const pal::Notification& notification);
  void willResignActive(const pal::Notification& notification);

 private:
  KVPUpdaterController();
  std::vector<pal::ObservationToken> observations_;
};
