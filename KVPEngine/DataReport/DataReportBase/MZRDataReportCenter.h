#pragma once
// MZRDataReportCenter: sends analytics reports: one POST per report to the collect endpoint, the form body
// enciphered with RC4 behind the head code "0106"; exactly "01" in reply means accepted. A report is sent
// once; a failed one is dropped. Neither the key nor a body is ever logged.

#include <functional>
#include <string>

#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCmd.h"
#include "KVPEngine/DataReport/DataReportBase/MZRRC4.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

class MZRDataReportCenter : public pal::Object {
 public:
  using Completion = std::function<void(const pal::Ref<pal::Error>& error)>;

  static pal::Ref<MZRDataReportCenter> defaultCenter();

  // The cipher key setting.
  static std::string haduDataReportRC4Key();
  static std::string haduDataReprotHeadCode() { return "0106"; }
  // The shared cipher for the current key, made once per key.
  static pal::Ref<MZRRC4> haduDataReportRc4();

  void sendDataReportCmd(const pal::Ref<MZRDataReportCmd>& cmd);
  // The completion runs on the HTTP client's completion queue (at once, for a command without address).
  void sendDataReportCmd(const pal::Ref<MZRDataReportCmd>& cmd, Completion completion);
  // "0106" followed by the enciphered body.
  pal::Bytes encryptBodyData(const pal::Bytes& body) const;
  void reportCmdError(const pal::Ref<pal::Error>&) {}

  std::string className() const override { return "MZRDataReportCenter"; }
};
