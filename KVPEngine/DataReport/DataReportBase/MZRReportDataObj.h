#pragma once
// MZRReportDataObj: the base of the analytics data objects. Each data class declares its report fields in
// a table (name and type, in declaration order, with its superclass); the fields become the form of a
// report. Values are read and written by name (key-value coding) or through the typed accessors that the
// MZR_REPORT_*_PROPERTY macros give each class.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/Object.h"

struct MZRReportProperty {
  enum class Type { Text, Integer, UnsignedInteger, List };
  std::string name;
  Type type = Type::Text;
};

// What the runtime would say of a data class: its name, its superclass and its own declared properties.
struct MZRReportClassInfo {
  std::string name;
  const MZRReportClassInfo* superclass = nullptr;
  std::vector<MZRReportProperty> properties;

  bool isSubclassOf(const MZRReportClassInfo& other) const;
  const MZRReportProperty* ownProperty(std::string_view name) const;
};

class MZRReportDataObj : public pal::Object {
 public:
  // The base declares no fields.
  static const MZRReportClassInfo& baseReportClass();
  // The class of this object; every data class answers its own table.
  virtual const MZRReportClassInfo& reportClass() const { return baseReportClass(); }

  // The fields as a form dictionary (MZRReportSerializable::propertyDictionary).
  pal::Dictionary propertyDictionary() const;
  // When this object's class is the other's class or a subclass of it, copies every property that the
  // other's own class declares.
  void copyPropertyFrom(const MZRReportDataObj& other);
  // Sets every property of this object's own class that the dictionary has a value for.
  void setPropertyByData(const pal::Value& data);

  // Declared properties only: an unset integer reads 0, an unset text or list null.
  pal::Value valueForKey(std::string_view key) const override;
  // Refuses undeclared keys and values of the wrong kind (null unsets a text or list).
  bool setValueForKey(const pal::Value& value, std::string_view key) override;

  std::string className() const override { return reportClass().name; }

 protected:
  std::optional<std::string> textProperty(std::string_view name) const;
  void setTextProperty(std::string_view name, std::optional<std::string> value);
  std::int64_t integerProperty(std::string_view name) const;
  void setIntegerProperty(std::string_view name, std::int64_t value);

 private:
  const MZRReportProperty* findProperty(std::string_view name) const;
  pal::Dictionary values_;
};

#define MZR_REPORT_TEXT_PROPERTY(getter, setter)  \
  std::optional<std::string> getter() const {     \
    return textProperty(#getter);                 \
  }                                               \
  void setter(std::optional<std::string> value) { \
    setTextProperty(#getter, std::move(value));   \
  }

#define MZR_REPORT_INTEGER_PROPERTY(getter, setter) \
  std::int64_t getter() const {                     \
    return integerProperty(#getter);                \
  }                                                 \
  void setter(std::int64_t value) {                 \
    setIntegerProperty(#getter, value);             \
  }

#define MZR_REPORT_UNSIGNED_PROPERTY(getter, setter)               \
  std::uint64_t getter() const {                                   \
    return static_cast<std::uint64_t>(integerProperty(#getter));   \
  }                                                                \
  void setter(std::uint64_t value) {                               \
    setIntegerProperty(#getter, static_cast<std::int64_t>(value)); \
  }
