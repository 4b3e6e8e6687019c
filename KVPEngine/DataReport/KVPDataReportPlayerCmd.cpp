/*
 * Fills the player report during construction, so a caller has just the play event's own fields to
 * add.
 */
#include "KVPEngine/DataReport/KVPDataReportPlayerCmd.h"

KVPDataReportPlayerCmd::KVPDataReportPlayerCmd() : data_(std::make_shared<KVPDataReportPlayerData>()) {
  loadReportDatas();
}

void KVPDataReportPlayerCmd::loadReportDatas() {
  data_->setHaduId(kHaduId);
  data_->setPwd(setting(kMZRDataReportPlayerPwdKey));
  loadCommonReportDatas(*data_);
}
