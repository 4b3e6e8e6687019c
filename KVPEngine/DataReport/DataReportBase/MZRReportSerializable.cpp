/*
 * Builds the form dictionary of a data object by recursion: the fields of one class are read by
 * name and stored through setProperty(), then those of its superclass are merged in. Lists go
 * through arrayPropertys(), which sends nested data objects back through the same path.
 */
#include "KVPEngine/DataReport/DataReportBase/MZRReportSerializable.h"

#include "pal/foundation/StringUtils.h"

pal::Dictionary MZRReportSerializable::propertyDictionary(const MZRReportDataObj& object) {
  return propertyWithObject(object, object.reportClass(), MZRReportDataObj::baseReportClass());
}

pal::Dictionary MZRReportSerializable::propertyWithObject(const MZRReportDataObj& object,
                                                          const MZRReportClassInfo& cls,
                                                          const MZRReportClassInfo& baseClass) {
  pal::Dictionary dictionary;
  for (const MZRReportProperty& property : cls.properties) {
    pal::Value value = object.valueForKey(property.name);
    // The new array is complete before it replaces the value that list points into.
    if (const pal::Array* list = value.asArray()) {
      value = arrayPropertys(*list);
    }
    setProperty(dictionary, value, property.name, property);
  }
  // The recursion ends at baseClass or at a class without a superclass. Where both levels give the
  // same field name, the superclass's entry replaces the one already there.
  if (&cls != &baseClass && cls.superclass) {
    for (auto& [name, value] : propertyWithObject(object, *cls.superclass, baseClass)) {
      dictionary[name] = std::move(value);
    }
  }
  return dictionary;
}

pal::Array MZRReportSerializable::arrayPropertys(const pal::Array& array) {
  pal::Array out;
  out.reserve(array.size());
  for (const pal::Value& element : array) {
    if (auto data = element.asObject<MZRReportDataObj>()) {
      out.emplace_back(propertyDictionary(*data));
    } else {
      out.push_back(element);
    }
  }
  return out;
}

void MZRReportSerializable::setProperty(pal::Dictionary& dictionary,
                                        const pal::Value& value,
                                        const std::string& key,
                                        const MZRReportProperty& attributes) {
  std::string name = key;
  // The prefix is searched for anywhere in the name: "mzr_report_property_uid" and
  // "x_mzr_report_property_uid" both give "uid".
  if (auto at = key.find(kPropertyNamePrefix); at != std::string::npos) {
    name = key.substr(at + std::char_traits<char>::length(kPropertyNamePrefix));
  }
  if (name.empty()) {
    return;
  }
  if (value.isNull()) {
    if (attributes.type == MZRReportProperty::Type::Text) {
      dictionary[name] = "";
    }
    return;
  }
  // "1,5" is stored as "1.5". Plain texts inside a list do not pass here and keep their commas.
  dictionary[name] = value.isString() ? pal::Value(pal::replaceAll(value.stringValue(), ",", ".")) : value;
}
