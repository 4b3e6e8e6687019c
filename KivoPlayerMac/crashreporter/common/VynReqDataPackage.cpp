/*
 * Builds an outgoing crash-report request and takes an incoming answer apart again. On the way out
 * the request package fills a header structure, the header's body is compressed and enciphered,
 * and the header is encoded into a packet under reqKey_. On the way in the same key finds the
 * header in the packet, the body is deciphered and decompressed, and a response object is built
 * from the result. Steps that may throw run through one wrapper that turns exceptions into errors.
 * A request package must be set before createReqData; createRspData does not need one.
 */
#include "KivoPlayerMac/crashreporter/common/VynReqDataPackage.h"

#include <exception>

#include "KivoPlayerMac/crashreporter/common/model/RequestPkg.h"
#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"
#include "KivoPlayerMac/crashreporter/common/network/UniPacket.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynErrorPopulator.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynZipUtil.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Runs step; an exception becomes error 7 "<what> occur error: <text>" (or "... unknown error") with the
// same line logged. Answers whether step ran through.
template <class Step>
bool guarded(const char* what, pal::Ref<pal::Error>* error, Step&& step) {
  // Filled in by whichever handler runs, so that the log line and the error carry identical text.
  // With "decode response data" and an exception text of "bad tag" it reads "decode response data
  // occur error: bad tag".
  std::string description;
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    description = pal::format("%s occur error: %s", what, e.what());
  } catch (...) {
    description = pal::format("%s occur unknown error", what);
  }
  VynLog::error(description);
  VynErrorPopulator::populateError(error, kVynErrorEncoding, description);
  return false;
}

}  // namespace

// The shared environment is looked up once, here. An environment installed later does not reach
// this object unless setEnvironment is called.
VynReqDataPackage::VynReqDataPackage()
    : encKey_(VynSettings::requestCipherKey()),
      encPubKey_(VynSettings::responseCipherKey()),
      environment_(VynHeaderEnvironment::shared()) {}

// Compresses before enciphering, because enciphered bytes look random and hardly shrink;
// transformAnswerBody undoes the two steps in the opposite order. The body is replaced in the last
// step, so a false result leaves it as it was.
bool VynReqDataPackage::transformRequestBody(std::vector<std::uint8_t>& body,
                                             pal::Ref<pal::Error>* error) const {
  const VynZip* zipper = VynZipUtil::getVynZipUtil(VynZipUtil::kGZip);
  if (zipper == nullptr) {
    VynErrorPopulator::populateError(error, kVynErrorBodyTransform, "error got zip util");
    return false;
  }
  const auto zipped = zipper->zip(body);
  if (!zipped) {
    VynLog::error("error zip data");
    VynErrorPopulator::populateError(error, kVynErrorBodyTransform, "error zip data");
    return false;
  }
  const VynEncrypt* cipher = VynEncryptUtil::getEncrypt(VynEncryptUtil::kDES);
  if (cipher == nullptr) {
    VynErrorPopulator::populateError(error, kVynErrorBodyTransform, "error got encrypt util");
    return false;
  }
  auto enciphered = cipher->encrypt(*zipped, encKey_);
  if (!enciphered) {
    VynLog::error("error encrypt data");
    VynErrorPopulator::populateError(error, kVynErrorBodyTransform, "error encrypt data");
    return false;
  }
  body = std::move(*enciphered);
  return true;
}

// Works on a local header, so the stored request package keeps its plain body and can be encoded
// again. A second call draws a new request id.
std::optional<pal::Bytes> VynReqDataPackage::createReqData(pal::Ref<pal::Error>* error) {
  if (!requestPackage_) {
    VynErrorPopulator::populateError(error, kVynErrorNoRequestHeader, "error requestPackage is nil ");
    return std::nullopt;
  }
  vyn::RequestPkg header;
  if (!guarded("packet request data", error, [&] { requestPackage_->createPOVModel(header); })) {
    return std::nullopt;
  }
  // An empty body goes out empty, neither compressed nor enciphered.
  if (!header.sBuffer.empty() && !transformRequestBody(header.sBuffer, error)) {
    return std::nullopt;
  }
  std::string encoded;
  const bool packed = guarded("encode request data", error, [&] {
    analyticspov::UniPacket packet;
    packet.iRequestId = analyticspov::UniPacket::nextRequestId();
    packet.sServantName = reqServant_;
    packet.sFuncName = reqFunc_;
    // The name under which the header is stored must be the one createRspData looks up, since both
    // use reqKey_. Changing the key between request and answer breaks the lookup.
    packet.put(reqKey_, header);
    packet.encode(encoded);
  });
  if (!packed) {
    return std::nullopt;
  }
  return pal::Bytes(encoded.begin(), encoded.end());
}

// Answers false when a cipher or zip utility cannot be had, which makes createRspData return
// nullptr. Bytes that do not decipher or decompress give true with an emptied body, so the header
// values still get through.
bool VynReqDataPackage::transformAnswerBody(std::vector<std::uint8_t>& body,
                                            pal::Ref<pal::Error>* error) const {
  const VynEncrypt* cipher = VynEncryptUtil::getEncrypt(VynEncryptUtil::kDES);
  if (cipher == nullptr) {
    VynErrorPopulator::populateError(error, kVynErrorBodyTransform, "error got encrypt util");
    return false;
  }
  // The fallback matters after setEncPubKey was given nothing; the constructor itself stores a
  // key.
  const auto deciphered = cipher->decrypt(body, encPubKey_.value_or(VynSettings::responseCipherKey()));
  if (!deciphered) {
    VynLog::error("error decrypt  data");
  }
  const VynZip* zipper = VynZipUtil::getVynZipUtil(VynZipUtil::kGZip);
  if (zipper == nullptr) {
    VynErrorPopulator::populateError(error, kVynErrorBodyTransform, "error got zip util");
    return false;
  }
  // A failed decipher is not returned at once but joins the failed unzip here. It therefore logs
  // both lines, while the error handed to the caller says "error unzip data".
  auto unzipped = deciphered ? zipper->unzip(*deciphered) : std::nullopt;
  if (!unzipped) {
    // The header still goes to the caller, with an empty body and the error.
    VynLog::error("error unzip  data");
    VynErrorPopulator::populateError(error, kVynErrorBodyTransform, "error unzip data");
    body.clear();
    return true;
  }
  body = std::move(*unzipped);
  return true;
}

pal::Ref<VynResponsePackage> VynReqDataPackage::createRspData(std::span<const std::uint8_t> data,
                                                              pal::Ref<pal::Error>* error) {
  if (data.size() < 4) {
    return nullptr;
  }
  vyn::ResponsePkg header;
  const bool decoded = guarded("decode response data", error, [&] {
    analyticspov::UniPacket packet;
    packet.decode(data.data(), data.size());
    header = packet.get<vyn::ResponsePkg>(reqKey_);
  });
  if (!decoded) {
    return nullptr;
  }
  if (!header.sBuffer.empty() && !transformAnswerBody(header.sBuffer, error)) {
    return nullptr;
  }
  pal::Ref<VynResponsePackage> response;
  // Building the response also runs the registered body reader, so an exception from that reader
  // ends here as an error and a nullptr result. The header's norbi and status have already been
  // passed on to the environment by then.
  if (!guarded("packet response data", error,
               [&] { response = VynResponsePackage::responsePackageWithPOVModel(header, environment_); })) {
    return nullptr;
  }
  return response;
}
