/*
 * Passes update checks on to the shared updater and tells it, from the application's activation
 * notices, whether its window may appear. The notices are observed from the first call of
 * defaultUpdater() on, so earlier ones are not seen.
 */
#include "KivoPlayerMac/KVPUpdaterController.h"

#include "outside/updater/MZRUpdater.h"
#include "pal/foundation/ApplicationNotifications.h"

KVPUpdaterController& KVPUpdaterController::defaultUpdater() {
  static KVPUpdaterController* controller = new KVPUpdaterController();  // never released
  return *controller;
}

// The callbacks hold a bare pointer to this object, which is sound because the one instance lives
// until the process ends. The tokens are kept as long.
KVPUpdaterController::KVPUpdaterController() {
  auto& center = pal::NotificationCenter::defaultCenter();
  observations_.push_back(center.addObserver(pal::kApplicationDidBecomeActiveNotification, nullptr,
                                             [this](const pal::Notification& n) { didBecomeActive(n); }));
  observations_.push_back(center.addObserver(pal::kApplicationWillResignActiveNotification, nullptr,
                                             [this](const pal::Notification& n) { willResignActive(n); }));
}

void KVPUpdaterController::autoCheckUpdate() {
  MZRUpdater::standardUpdater().autoCheckUpdate();
}

void KVPUpdaterController::activeCheckUpdate() {
  MZRUpdater::standardUpdater().activeCheckUpdate();
}

void KVPUpdaterController::didBecomeActive(const pal::Notification&) {
  MZRUpdater::standardUpdater().canShowUpdaterWindow(true);
}

void KVPUpdaterController::willResignActive(const pal::Notification&) {
  MZRUpdater::standardUpdater().canShowUpdaterWindow(false);
}
