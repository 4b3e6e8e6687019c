/*
 * Declares the field table of the click and exposure report, against which the base class checks
 * reads and writes by name.
 */
#include "KVPEngine/DataReport/KVPDataReportClickActionData.h"

const MZRReportClassInfo& KVPDataReportClickActionData::classInfo() {
  using Type = MZRReportProperty::Type;
  // A single static table keeps one address, which isSubclassOf() compares. Its superclass is the
  // base table, which adds no fields, so the form has just these entries, with unset texts sent as
  // "" and unset numbers as 0.
  static const MZRReportClassInfo info{
      "KVPDataReportClickActionData",
      &MZRReportDataObj::baseReportClass(),
      {
          {"HaduId", Type::Text},         {"Pwd", Type::Text},
          {"first", Type::Text},          {"second", Type::Text},
          {"third", Type::Text},          {"fourth", Type::Text},
          {"operation", Type::Text},      {"exposureComparison", Type::Text},
          {"ui_name", Type::Text},        {"ui_fullname", Type::Text},
          {"platform", Type::Integer},    {"guid", Type::Text},
          {"channelinfo", Type::Text},    {"startuptime", Type::UnsignedInteger},
          {"mac_Address", Type::Text},    {"active_src", Type::Text},
          {"buildversion", Type::Text},   {"os_version", Type::Text},
          {"os_productname", Type::Text}, {"version", Type::Text},
          {"devices", Type::Text},
      },
  };
  return info;
}
