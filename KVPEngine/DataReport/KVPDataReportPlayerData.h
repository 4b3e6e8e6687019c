/*
 * Gives the player report typed accessors whose values live in the base class's dictionary. Reads
 * and writes are checked against the table from classInfo(), so a new field needs both a table
 * entry and an accessor line.
 */
#pragma once
// KVPDataReportPlayerData: the fields of the player report (play events), in declaration order.

#include "KVPEngine/DataReport/DataReportBase/MZRReportDataObj.h"

class KVPDataReportPlayerData : public MZRReportDataObj {
 public:
  static const MZRReportClassInfo& classInfo();
  // Lets the base class's copying, lookup and form building work on this table when called through
  // a base reference.
  const MZRReportClassInfo& reportClass() const override { return classInfo(); }

  // The accessor kind should match the table type: a text setter on an integer entry would have
  // its value refused without notice.
  MZR_REPORT_TEXT_PROPERTY(HaduId, setHaduId)
  MZR_REPORT_TEXT_PROPERTY(Pwd, setPwd)
  MZR_REPORT_TEXT_PROPERTY(filename, setFilename)
  MZR_REPORT_TEXT_PROPERTY(play_guid, setPlay_guid)
  MZR_REPORT_INTEGER_PROPERTY(play_event, setPlay_event)
  MZR_REPORT_TEXT_PROPERTY(errcode, setErrcode)
  MZR_REPORT_TEXT_PROPERTY(sExt, setSExt)
  MZR_REPORT_INTEGER_PROPERTY(duration, setDuration)
  MZR_REPORT_INTEGER_PROPERTY(playtime, setPlaytime)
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
