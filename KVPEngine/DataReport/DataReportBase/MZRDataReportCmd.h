#pragma once
// MZRDataReportCmd: one analytics report to send: the collect address, extra header fields, and the form
// parameters (none in this base).

#include <map>
#include <optional>
#include <string>

#include "pal/foundation/Object.h"

class MZRDataReportCmd : public pal::Object {
 public:
  const std::string& requestUrlString() const { return requestUrlString_; }
  void setRequestUrlString(std::string url) { requestUrlString_ = std::move(url); }
  const std::optional<std::map<std::string, std::string>>& requestHead() const { return requestHead_; }
  void setRequestHead(std::optional<std::map<std::string, std::string>> head) {
    requestHead_ = std::move(head);
  }

  // The form fields of the report; null in this base.
  virtual pal::Value reportParameter() const { return {}; }

  std::string className() const override { return "MZRDataReportCmd"; }

 private:
  std::string requestUrlString_;
  std::optional<std::map<std::string, std::string>> requestHead_;
};
