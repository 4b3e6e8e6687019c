#pragma once
// VYN_PROPERTY: a record variable with its plain accessors (getter and setter), held in <getter>_; and the
// nil-able value types the records use.

#include <map>
#include <optional>
#include <string>
#include <vector>

// A dictionary of texts, or nil.
using VynStringMap = std::optional<std::map<std::string, std::string>>;

#define VYN_PROPERTY(Type, getter, setter) \
 public:                                   \
  const Type& getter() const {             \
    return getter##_;                      \
  }                                        \
  void setter(Type value) {                \
    getter##_ = std::move(value);          \
  }                                        \
                                           \
 private:                                  \
  Type getter##_
