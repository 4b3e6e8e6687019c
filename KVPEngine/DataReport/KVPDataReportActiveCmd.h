#pragma once
// KVPDataReportActiveCmd: the activity report, report identifier "7704", with its data object made when the
// command is.

#include "KVPEngine/DataReport/DataReportBase/MZRHaduDataReportCmd.h"
#include "KVPEngine/DataReport/KVPDataReportActiveData.h"

class KVPDataReportActiveCmd : public MZRHaduDataReportCmd {
 public:
  static constexpr char kHaduId[] = "7704";

  KVPDataReportActiveCmd();

  const pal::Ref<KVPDataReportActiveData>& data() const { return data_; }
  pal::Value reportParameter() const override { return data_->propertyDictionary(); }

  std::string className() const override { return "KVPDataReportActiveCmd"; }

 private:
  void loadReportDatas();
  const pal::Ref<KVPDataReportActiveData> data_;
};
