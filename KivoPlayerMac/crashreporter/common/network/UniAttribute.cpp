/*
 * Encodes structures into byte vectors filed under a name and a type name, and finds those bytes
 * again for decoding.
 */
#include "KivoPlayerMac/crashreporter/common/network/UniAttribute.h"

#include <stdexcept>

namespace analyticspov {

const char* const STATUS_RESULT_CODE = "STATUS_RESULT_CODE";
const char* const STATUS_RESULT_DESC = "STATUS_RESULT_DESC";

void UniAttribute::putEncoded(const std::string& name,
                              const std::string& typeName,
                              const analyticskel::ZweStructBase& value) {
  writer_.reset();
  analyticskel::ZweOutputStream os(writer_);
  os.write(value, 0);
  // The map changes only after encoding has succeeded, so a throw keeps the old entry. bytes()
  // makes a copy, which lets the next call reuse the writer.
  data_[name][typeName] = writer_.bytes();
}

// The result refers into data_, so it must be used before that entry is replaced or erased.
const std::vector<std::uint8_t>& UniAttribute::lookup(const std::string& name,
                                                      const std::string& typeName) const {
  const auto named = data_.find(name);
  if (named == data_.end()) {
    throw std::runtime_error("UniAttribute not found key:" + name + ",type:" + typeName);
  }
  const TypedBytes& types = named->second;
  // An exact type name wins over the '?' entry, which is considered only when it sorts first under
  // this name.
  if (const auto typed = types.find(typeName); typed != types.end()) {
    return typed->second;
  }
  // A type name holding '?' stands for any type.
  if (!types.empty() && types.begin()->first.find('?') != std::string::npos) {
    return types.begin()->second;
  }
  std::string message = "UniAttribute type match fail,key:" + name + ",type:" + typeName + ",";
  if (!types.empty()) {
    message += "may be:" + types.begin()->first;
  }
  throw std::runtime_error(message);
}

}  // namespace analyticspov
