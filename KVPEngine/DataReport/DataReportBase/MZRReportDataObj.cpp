/*
 * Holds the report fields of a data object in one dictionary and checks each access against the
 * static class tables. Typed accessors and the bulk copies all pass through valueForKey() and
 * setValueForKey(), which look the name up with findProperty() along the superclass chain. A name
 * that no table declares can therefore be neither stored nor read.
 */
#include "KVPEngine/DataReport/DataReportBase/MZRReportDataObj.h"

#include "KVPEngine/DataReport/DataReportBase/MZRReportSerializable.h"

// Classes are compared by address, so a data class must hand out the same table object each time.
// The walk starts at this class, which makes a class a subclass of itself.
bool MZRReportClassInfo::isSubclassOf(const MZRReportClassInfo& other) const {
  for (const MZRReportClassInfo* cls = this; cls; cls = cls->superclass) {
    if (cls == &other) {
      return true;
    }
  }
  return false;
}

const MZRReportProperty* MZRReportClassInfo::ownProperty(std::string_view name) const {
  for (const MZRReportProperty& property : properties) {
    if (property.name == name) {
      return &property;
    }
  }
  return nullptr;
}

const MZRReportClassInfo& MZRReportDataObj::baseReportClass() {
  static const MZRReportClassInfo info{"MZRReportDataObj", nullptr, {}};
  return info;
}

pal::Dictionary MZRReportDataObj::propertyDictionary() const {
  return MZRReportSerializable::propertyDictionary(*this);
}

// An unset text or list of the other object reads null and so clears the field here; an unset
// integer is copied as 0.
void MZRReportDataObj::copyPropertyFrom(const MZRReportDataObj& other) {
  if (!reportClass().isSubclassOf(other.reportClass())) {
    return;
  }
  for (const MZRReportProperty& property : other.reportClass().properties) {
    setValueForKey(other.valueForKey(property.name), property.name);
  }
}

// Fields missing from the dictionary keep their value, and so do fields whose new value
// setValueForKey() refuses, since its result is not checked. Data that is not a dictionary changes
// nothing.
void MZRReportDataObj::setPropertyByData(const pal::Value& data) {
  const pal::Dictionary* dictionary = data.asDictionary();
  if (!dictionary) {
    return;
  }
  for (const MZRReportProperty& property : reportClass().properties) {
    if (auto found = dictionary->find(property.name); found != dictionary->end()) {
      setValueForKey(found->second, property.name);
    }
  }
}

// Searches from the most derived class upwards, so a redeclared name takes its type from the
// subclass.
const MZRReportProperty* MZRReportDataObj::findProperty(std::string_view name) const {
  for (const MZRReportClassInfo* cls = &reportClass(); cls; cls = cls->superclass) {
    if (const MZRReportProperty* property = cls->ownProperty(name)) {
      return property;
    }
  }
  return nullptr;
}

pal::Value MZRReportDataObj::valueForKey(std::string_view key) const {
  const MZRReportProperty* property = findProperty(key);
  if (!property) {
    return {};
  }
  auto found = values_.find(key);
  if (found != values_.end()) {
    return found->second;
  }
  // Unset numbers read as 0 rather than null, so the form carries them as 0, whereas setProperty()
  // would leave a null number out.
  const bool isNumber = property->type == MZRReportProperty::Type::Integer ||
                        property->type == MZRReportProperty::Type::UnsignedInteger;
  return isNumber ? pal::Value(0) : pal::Value();
}

bool MZRReportDataObj::setValueForKey(const pal::Value& value, std::string_view key) {
  const MZRReportProperty* property = findProperty(key);
  if (!property) {
    return false;
  }
  switch (property->type) {
    case MZRReportProperty::Type::Text:
      if (!value.isNull() && !value.isString()) {
        return false;
      }
      break;
    // Both integer kinds share the signed form that intValue() gives; the unsigned accessors cast
    // on the way in and back on the way out.
    case MZRReportProperty::Type::Integer:
    case MZRReportProperty::Type::UnsignedInteger:
      if (!value.isNumber()) {
        return false;
      }
      values_[std::string(key)] = value.intValue();
      return true;
    case MZRReportProperty::Type::List:
      if (!value.isNull() && !value.isArray()) {
        return false;
      }
      break;
  }
  // Null is stored as absence, so that valueForKey() falls back to the default of the type.
  if (value.isNull()) {
    values_.erase(std::string(key));
  } else {
    values_[std::string(key)] = value;
  }
  return true;
}

std::optional<std::string> MZRReportDataObj::textProperty(std::string_view name) const {
  pal::Value value = valueForKey(name);
  return value.isString() ? std::optional(value.stringValue()) : std::nullopt;
}

// No value becomes null, which erases the entry; the getter then gives nothing again, while the
// form shows an empty text.
void MZRReportDataObj::setTextProperty(std::string_view name, std::optional<std::string> value) {
  setValueForKey(value ? pal::Value(std::move(*value)) : pal::Value(), name);
}

std::int64_t MZRReportDataObj::integerProperty(std::string_view name) const {
  return valueForKey(name).intValue();
}

void MZRReportDataObj::setIntegerProperty(std::string_view name, std::int64_t value) {
  setValueForKey(value, name);
}
