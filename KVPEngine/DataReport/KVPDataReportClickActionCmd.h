#pragma once
// KVPDataReportClickActionCmd: the click and exposure report, report identifier "7656", with its data object
// made when the command is.

#include "KVPEngine/DataReport/DataReportBase/MZRHaduDataReportCmd.h"
#include "KVPEngine/DataReport/KVPDataReportClickActionData.h"

class KVPDataReportClickActionCmd : public MZRHaduDataReportCmd {
 public:
  static constexpr char kHaduId[] = "7656";

  KVPDataReportClickActionCmd();

  const pal::Ref<KVPDataReportClickActionData>& data() const { return data_; }
  pal::Value reportParameter() const override { return data_->propertyDictionary(); }

  std::string className() const override { return "KVPDataReportClickActionCmd"; }

 private:
  void loadReportDatas();
  const pal::Ref<KVPDataReportClickActionData> data_;
};
