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

  // "https://<host>/fzkcollect" ("<host>" may carry a port); "http://" only when the host is this
  // machine's loopback (127.0.0.0/8, [::1], localhost); "" while analytics is not configured. Reports carry
  // the device identifier and the MAC address, so they never travel in plain text off the machine.
  static std::string collectURLString();
  // The host name of a "<host>[:port]" setting ("[v6]" kept in brackets).
  static std::string hostName(const std::string& host);
  // A text setting of the analytics service from the information property list; "" when absent.
  static std::string setting(const char* key);

  // The fields of every report: device id, channel, creation time, MAC address, versions and model.
  static void loadCommonReportDatas(MZRReportDataObj& data);

  std::string className() const override { return "MZRHaduDataReportCmd"; }
};
