/*
 * Fills the activity report during construction: its identifier, its Pwd setting, then whatever
 * loadCommonReportDatas() adds.
 */
#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"

KVPDataReportActiveCmd::KVPDataReportActiveCmd() : data_(std::make_shared<KVPDataReportActiveData>()) {
  loadReportDatas();
}

void KVPDataReportActiveCmd::loadReportDatas() {
  data_->setHaduId(kHaduId);
  data_->setPwd(setting(kMZRDataReportActivePwdKey));
  loadCommonReportDatas(*data_);
}
