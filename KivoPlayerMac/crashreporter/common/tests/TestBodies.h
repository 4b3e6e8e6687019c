#pragma once
// Body objects for the header and body-transform tests.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynLocalObjInitWithPovProtocol.h"
#include "KivoPlayerMac/crashreporter/common/model/VynObjTransToZweBufferProtocol.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweDecodeException.h"
#include "pal/foundation/Object.h"

namespace crashtest {

// A request body that writes fixed bytes.
class BytesBody : public pal::Object, public VynObjTransToZweBufferProtocol {
 public:
  explicit BytesBody(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  void setDataToBuffer(analyticskel::BufferWriter& writer) override {
    writer.writeBuf(bytes_.data(), bytes_.size());
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A request body whose encoding fails; with standard false it throws something that is no std::exception.
class ThrowingBody : public pal::Object, public VynObjTransToZweBufferProtocol {
 public:
  explicit ThrowingBody(bool standard) : standard_(standard) {}
  void setDataToBuffer(analyticskel::BufferWriter&) override {
    if (standard_) {
      throw std::runtime_error("boom");
    }
    throw 42;
  }

 private:
  bool standard_;
};

// An answer body with an 8-bit flag at tag 0 and a number at tag 1; answers false when it does not decode.
class FlagAndNumberBody : public pal::Object, public VynLocalObjInitWithPovProtocol {
 public:
  std::string className() const override { return "FlagAndNumberBody"; }
  bool initLocalObjWithPovBuffer(analyticskel::ZweInputStream& in) override {
    try {
      in.read(flag, 0, true);
      in.read(number, 1, true);
      return true;
    } catch (const analyticskel::ZweDecodeException&) {
      return false;
    }
  }
  std::int8_t flag = 0;
  std::int32_t number = 0;
};

// An answer body whose reading throws.
class ThrowingAnswerBody : public pal::Object, public VynLocalObjInitWithPovProtocol {
 public:
  bool initLocalObjWithPovBuffer(analyticskel::ZweInputStream&) override {
    throw std::runtime_error("bad body");
  }
};

// A class that cannot read an answer body.
class NotABody : public pal::Object {
 public:
  std::string className() const override { return "NotABody"; }
};

}  // namespace crashtest
