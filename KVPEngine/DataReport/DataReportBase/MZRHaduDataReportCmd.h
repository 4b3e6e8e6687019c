#pragma once
// MZRHaduDataReportCmd: a report to the analytics collect endpoint. The endpoint's host and the cipher key
// are settings of the application (Info.plist); until both are set, analytics is off and the address
// stays empty, so the centre sends nothing. Also fills the fields every report carries.

#include <cstdint>
#include <string>

#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCmd.h"
#include "KVPEngine/DataReport/DataReportBase/MZRReportDataObj.h"

// Info.plist keys of the analytics settings.
inline constexpr char kMZRDataReportCollectHostKey[] = "MZRDataReportCollectHost";
inline constexpr char kMZRDataReportRC4KeyKey[] = "MZRDataReportRC4Key";
inline constexpr char kMZRDataReportPlayerPwdKey[] = "MZRDataReportPlayerPwd";
inline constexpr char kMZRDataReportClickActionPwdKey[] = "MZRDataReportClickActionPwd";
inline constexpr char kMZRDataReportActivePwdKey[] = "MZRDataReportActivePwd";

class MZRHaduDataReportCmd : public MZRDataReportCmd {
 public:
  static constexpr char kCollectPath[] = "/fzkcollect";

  MZRHaduDataReportCmd();

  // "http://<host>/fzkcollect" ("<host>" may carry a port); "" while analytics is not configured.
  static std::string collectURLString();
  // A text setting of the analytics service from the information property list; "" when absent.
  static std::string setting(const char* key);

  // The fields of every report: device id, channel, creation time, MAC address, versions and model.
  static void loadCommonReportDatas(MZRReportDataObj& data);

  std::string className() const override { return "MZRHaduDataReportCmd"; }
};
