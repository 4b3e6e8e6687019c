/*
 * Declares the field table of the activity report, which the base class uses to check keys and
 * types and to build the form.
 */
#include "KVPEngine/DataReport/KVPDataReportActiveData.h"

const MZRReportClassInfo& KVPDataReportActiveData::classInfo() {
  using Type = MZRReportProperty::Type;
  // Built on the first call and then shared, so its address can identify the class. A field left
  // unset is still sent: texts as "", "type" and "startuptime" as 0.
  static const MZRReportClassInfo info{
      "KVPDataReportActiveData",
      &MZRReportDataObj::baseReportClass(),
      {
          {"HaduId", Type::Text},
          {"Pwd", Type::Text},
          {"type", Type::Integer},
          {"filename", Type::Text},
          {"active_src", Type::Text},
          {"guid", Type::Text},
          {"channelinfo", Type::Text},
          {"startuptime", Type::UnsignedInteger},
          {"mac_Address", Type::Text},
          {"buildversion", Type::Text},
          {"os_version", Type::Text},
          {"os_productname", Type::Text},
          {"version", Type::Text},
          {"devices", Type::Text},
      },
  };
  return info;
}
