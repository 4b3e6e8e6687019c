/*
 * Declares the field table of the player report, from which the base class takes the allowed
 * names, their types and the form's content.
 */
#include "KVPEngine/DataReport/KVPDataReportPlayerData.h"

const MZRReportClassInfo& KVPDataReportPlayerData::classInfo() {
  using Type = MZRReportProperty::Type;
  // Shared by all objects of the class and compared by address. A number left unset, such as
  // "duration" or "playtime", is sent as 0 and so looks the same in the form as a real 0.
  static const MZRReportClassInfo info{
      "KVPDataReportPlayerData",
      &MZRReportDataObj::baseReportClass(),
      {
          {"HaduId", Type::Text},         {"Pwd", Type::Text},
          {"filename", Type::Text},       {"play_guid", Type::Text},
          {"play_event", Type::Integer},  {"errcode", Type::Text},
          {"sExt", Type::Text},           {"duration", Type::Integer},
          {"playtime", Type::Integer},    {"guid", Type::Text},
          {"channelinfo", Type::Text},    {"startuptime", Type::UnsignedInteger},
          {"mac_Address", Type::Text},    {"active_src", Type::Text},
          {"buildversion", Type::Text},   {"os_version", Type::Text},
          {"os_productname", Type::Text}, {"version", Type::Text},
          {"devices", Type::Text},
      },
  };
  return info;
}
