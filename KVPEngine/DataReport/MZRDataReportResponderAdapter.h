#pragma once
// MZRDataReportResponderAdapter: the link from a report responder to its parent, holding the parent
// weakly so that a parent that has gone reads as absent.

#include "pal/foundation/Object.h"

class MZRDataReportResponderAdapter : public pal::Object {
 public:
  // Nothing for no responder.
  static pal::Ref<MZRDataReportResponderAdapter> adapterWithResponder(const pal::Ref<pal::Object>& responder);
  explicit MZRDataReportResponderAdapter(const pal::Ref<pal::Object>& responder) : responder_(responder) {}

  pal::Ref<pal::Object> responder() const { return responder_.lock(); }

  std::string className() const override { return "MZRDataReportResponderAdapter"; }

 private:
  pal::Weak<pal::Object> responder_;
};
