#pragma once
// MZRReportSerializable: turns a data object into the dictionary of its report form: every declared
// property of its class and then of each superclass, in declaration order, with the field-name, empty-text
// and comma rules of the report protocol.

#include <string>

#include "KVPEngine/DataReport/DataReportBase/MZRReportDataObj.h"
#include "pal/foundation/Value.h"

class MZRReportSerializable {
 public:
  // The prefix cut from property names that carry it (everything up to and including it).
  static constexpr char kPropertyNamePrefix[] = "mzr_report_property_";

  static pal::Dictionary propertyDictionary(const MZRReportDataObj& object);
  // The fields that `cls` and its superclasses up to `baseClass` (which adds none) declare.
  static pal::Dictionary propertyWithObject(const MZRReportDataObj& object,
                                            const MZRReportClassInfo& cls,
                                            const MZRReportClassInfo& baseClass);
  // A list with each data object in it turned into its dictionary; other elements kept.
  static pal::Array arrayPropertys(const pal::Array& array);
  // Stores one field: the name after the prefix (nothing for an empty name), "" for an unset text, every
  // "," of a text as "."; an unset value of another kind is left out.
  static void setProperty(pal::Dictionary& dictionary,
                          const pal::Value& value,
                          const std::string& key,
                          const MZRReportProperty& attributes);
};
