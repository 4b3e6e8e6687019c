/*
 * Passes a menu's opening on to the report service as an exposure, and does nothing for a menu
 * that no shared pointer owns.
 */
#include "KVPPlatform/DataReport/KVPMenuDataReport.h"

#include "KVPEngine/DataReport/MZRDataReportResponder.h"

const pal::Ref<KVPMenuDataReport>& KVPMenuDataReport::shared() {
  static const pal::Ref<KVPMenuDataReport> instance = std::make_shared<KVPMenuDataReport>();
  return instance;
}

void KVPMenuDataReport::menuWillOpen(pal::Menu& menu) {
  if (auto held = menu.weak_from_this().lock()) {
    MZRDataReportResponder::sendExposureAction(held);
  }
}
