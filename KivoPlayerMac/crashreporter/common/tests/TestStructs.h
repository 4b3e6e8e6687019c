#pragma once
// Small encoded structures for the protocol tests.

#include <cstdint>
#include <string>

#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

namespace crashtest {

// A structure holding one 32-bit integer at tag 0.
struct OneInt : analyticskel::ZweStructBase {
  static std::string typeName() { return "test.OneInt"; }
  std::int32_t value = 0;
  OneInt() = default;
  explicit OneInt(std::int32_t v) : value(v) {}
  void writeTo(analyticskel::ZweOutputStream& os) const override { os.write(value, 0); }
  void readFrom(analyticskel::ZweInputStream& is) override {
    resetDefautlt();
    is.read(value, 0, true);
  }
  void resetDefautlt() override { value = -7; }
};

// A structure with a required integer at tag 0 and an optional text at tag 2.
struct IntAndText : analyticskel::ZweStructBase {
  std::int32_t number = 0;
  std::string text = "unset";
  void writeTo(analyticskel::ZweOutputStream& os) const override {
    os.write(number, 0);
    os.write(text, 2);
  }
  void readFrom(analyticskel::ZweInputStream& is) override {
    is.read(number, 0, true);
    is.read(text, 2, false);
  }
};

}  // namespace crashtest
