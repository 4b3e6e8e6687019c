// libFuzzer target over the crash reporter's decoders: the first byte picks the decoder, the rest is the
// input. Decoders may refuse input with exceptions or errors; they must never crash, leak or hang.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"
#include "KivoPlayerMac/crashreporter/common/network/UniPacket.h"
#include "KivoPlayerMac/crashreporter/common/VynReqDataPackage.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynBundleSettings.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynZipUtil.h"

namespace {

// An answer body for the strategy command, so the body path is decoded too.
class FuzzBody : public pal::Object, public VynLocalObjInitWithPovProtocol {
 public:
  bool initLocalObjWithPovBuffer(analyticskel::ZweInputStream& in) override {
    try {
      in.read(flag_, 0, true);
      in.read(values_, 1, false);
      in.read(text_, 2, false);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  std::int8_t flag_ = 0;
  std::map<std::string, std::string> values_;
  std::string text_;
};

void decodeAnswer(std::span<const std::uint8_t> input) {
  VynReqDataPackage package;
  pal::Ref<pal::Error> error;
  package.createRspData(input, &error);
}

void readStream(std::span<const std::uint8_t> input) {
  analyticskel::ZweInputStream is(input.data(), input.size());
  try {
    vyn::ResponsePkg header;
    is.read(header, 0, false);
    std::map<std::string, std::map<std::string, std::vector<std::uint8_t>>> attributes;
    is.read(attributes, 1, false);
    std::vector<std::uint8_t> bytes;
    is.read(bytes, 2, false);
    std::string text;
    is.read(text, 3, false);
    std::int64_t number = 0;
    is.read(number, 4, false);
    while (is.reader().remaining() > 0) {
      is.skipField();
    }
  } catch (const std::exception&) {
  }
}

void inflate(std::span<const std::uint8_t> input) {
  VynZipUtil::getVynZipUtil(VynZipUtil::kGZip)->unzip({input.begin(), input.end()});
}

void decodePacket(std::span<const std::uint8_t> input) {
  try {
    analyticspov::UniPacket packet;
    packet.decode(input.data(), input.size());
    packet.get<vyn::ResponsePkg>("detail");
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<FuzzBody>(510);
  // The built-in keys, without looking for a bundle on every input.
  VynSettings::setShared(std::make_shared<VynBundleSettings>(nullptr));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      decodeAnswer(input);
      break;
    case 1:
      readStream(input);
      break;
    case 2:
      inflate(input);
      break;
    default:
      decodePacket(input);
      break;
  }
  return 0;
}
