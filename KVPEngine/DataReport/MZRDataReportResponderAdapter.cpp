/*
 * Makes the weak link to a parent responder, or null when there is none.
 */
#include "KVPEngine/DataReport/MZRDataReportResponderAdapter.h"

pal::Ref<MZRDataReportResponderAdapter> MZRDataReportResponderAdapter::adapterWithResponder(
    const pal::Ref<pal::Object>& responder) {
  return responder ? std::make_shared<MZRDataReportResponderAdapter>(responder) : nullptr;
}
