/*
 * Fills the click and exposure report during construction; the names and the operation are set
 * later through data().
 */
#include "KVPEngine/DataReport/KVPDataReportClickActionCmd.h"

KVPDataReportClickActionCmd::KVPDataReportClickActionCmd()
    : data_(std::make_shared<KVPDataReportClickActionData>()) {
  loadReportDatas();
}

void KVPDataReportClickActionCmd::loadReportDatas() {
  data_->setHaduId(kHaduId);
  data_->setPwd(setting(kMZRDataReportClickActionPwdKey));
  loadCommonReportDatas(*data_);
}
