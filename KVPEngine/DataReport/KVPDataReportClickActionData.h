/*
 * Gives the click and exposure report typed accessors over the base class's value dictionary. The
 * object has no data members of its own: an accessor passes its field name to the base, which
 * looks it up in the table from classInfo().
 */
#pragma once
// KVPDataReportClickActionData: the fields of the click and exposure report (user actions and menus shown),
// in declaration order.

#include "KVPEngine/DataReport/DataReportBase/MZRReportDataObj.h"

class KVPDataReportClickActionData : public MZRReportDataObj {
 public:
  static const MZRReportClassInfo& classInfo();
  // The inherited methods reach the table through this override; without it they would see the
  // base table and refuse these fields.
  const MZRReportClassInfo& reportClass() const override { return classInfo(); }

  // The macros use the getter's name as the key, so HaduId() reads "HaduId". Getter and table
  // entry must be spelled alike, or the setter stores nothing.
  MZR_REPORT_TEXT_PROPERTY(HaduId, setHaduId)
  MZR_REPORT_TEXT_PROPERTY(Pwd, setPwd)
  MZR_REPORT_TEXT_PROPERTY(first, setFirst)
  MZR_REPORT_TEXT_PROPERTY(second, setSecond)
  MZR_REPORT_TEXT_PROPERTY(third, setThird)
  MZR_REPORT_TEXT_PROPERTY(fourth, setFourth)
  MZR_REPORT_TEXT_PROPERTY(operation, setOperation)
  MZR_REPORT_TEXT_PROPERTY(exposureComparison, setExposureComparison)
  MZR_REPORT_TEXT_PROPERTY(ui_name, setUi_name)
  MZR_REPORT_TEXT_PROPERTY(ui_fullname, setUi_fullname)
  MZR_REPORT_INTEGER_PROPERTY(platform, setPlatform)
  MZR_REPORT_TEXT_PROPERTY(guid, setGuid)
  MZR_REPORT_TEXT_PROPERTY(channelinfo, setChannelinfo)
  MZR_REPORT_UNSIGNED_PROPERTY(startuptime, setStartuptime)
  MZR_REPORT_TEXT_PROPERTY(mac_Address, setMac_Address)
  MZR_REPORT_TEXT_PROPERTY(active_src, setActive_src)
  MZR_REPORT_TEXT_PROPERTY(buildversion, setBuildversion)
  MZR_REPORT_TEXT_PROPERTY(os_version, setOs_version)
  MZR_REPORT_TEXT_PROPERTY(os_productname, setOs_productname)
  MZR_REPORT_TEXT_PROPERTY(version, setVersion)
  MZR_REPORT_TEXT_PROPERTY(devices, setDevices)
};
