#pragma once
// analyticspov::UniAttribute: the packet's attribute map (name -> type name -> encoded structure). A
// structure is stored as a field with tag 0 under its type name and fetched back by the same name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/BufferWriter.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

namespace analyticspov {

// Status-map key names of the packet layer.
extern const char* const STATUS_RESULT_CODE;
extern const char* const STATUS_RESULT_DESC;

class UniAttribute {
 public:
  using TypedBytes = std::map<std::string, std::vector<std::uint8_t>>;
  using AttributeMap = std::map<std::string, TypedBytes>;

  // Encodes the structure and stores it under name and T::typeName(), replacing what was there.
  template <class T>
  void put(const std::string& name, const T& value) {
    putEncoded(name, T::typeName(), value);
  }

  // Decodes the structure stored under name for T::typeName(); raises std::runtime_error when it is not
  // there and lets the decoder's ZweDecodeException pass.
  template <class T>
  T get(const std::string& name) const {
    T value;
    analyticskel::ZweInputStream is;
    const std::vector<std::uint8_t>& bytes = lookup(name, T::typeName());
    is.setBuffer(bytes.data(), bytes.size());
    is.read(value, 0, true);
    return value;
  }

  const AttributeMap& attributes() const { return data_; }
  AttributeMap& attributes() { return data_; }

 protected:
  AttributeMap data_;
  analyticskel::BufferWriter writer_;

 private:
  void putEncoded(const std::string& name,
                  const std::string& typeName,
                  const analyticskel::ZweStructBase& value);
  const std::vector<std::uint8_t>& lookup(const std::string& name, const std::string& typeName) const;
};

}  // namespace analyticspov
