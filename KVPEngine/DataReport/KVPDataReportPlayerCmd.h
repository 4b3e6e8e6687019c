#pragma once
// KVPDataReportPlayerCmd: the player report, report identifier "7703", with its data object made when the
// command is.

#include "KVPEngine/DataReport/DataReportBase/MZRHaduDataReportCmd.h"
#include "KVPEngine/DataReport/KVPDataReportPlayerData.h"

class KVPDataReportPlayerCmd : public MZRHaduDataReportCmd {
 public:
  static constexpr char kHaduId[] = "7703";

  KVPDataReportPlayerCmd();

  const pal::Ref<KVPDataReportPlayerData>& data() const { return data_; }
  pal::Value reportParameter() const override { return data_->propertyDictionary(); }

  std::string className() const override { return "KVPDataReportPlayerCmd"; }

 private:
  void loadReportDatas();
  const pal::Ref<KVPDataReportPlayerData> data_;
};
