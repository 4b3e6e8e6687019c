#pragma once
// VynReqDataPackage: turns one request header into the exact bytes posted to the crash-report service
// (body gzipped, then DES-enciphered, inside a packet) and the service's answer back into a response
// object. Failures come back as errors of "VynErrorDomain"; no exception leaves these operations.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/VynHeaderEnvironment.h"
#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"
#include "KivoPlayerMac/crashreporter/common/model/VynResponsePackage.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

class VynReqDataPackage {
 public:
  // Keys from the settings (built-in defaults when absent); the environment is the shared one.
  VynReqDataPackage();

  // The request bytes, or nothing with *error set.
  std::optional<pal::Bytes> createReqData(pal::Ref<pal::Error>* error);
  // The response object, or nullptr. Fewer than 4 bytes give nullptr without an error. When the answer's
  // body cannot be deciphered or decompressed the object comes back with an empty body and *error set:
  // callers count an answer as good only when an object comes back and no error is set.
  pal::Ref<VynResponsePackage> createRspData(std::span<const std::uint8_t> data, pal::Ref<pal::Error>* error);

  const pal::Ref<VynRequestPackage>& requestPackage() const { return requestPackage_; }
  void setRequestPackage(pal::Ref<VynRequestPackage> v) { requestPackage_ = std::move(v); }
  const std::string& reqKey() const { return reqKey_; }
  void setReqKey(std::string v) { reqKey_ = std::move(v); }
  const std::string& reqServant() const { return reqServant_; }
  void setReqServant(std::string v) { reqServant_ = std::move(v); }
  const std::string& reqFunc() const { return reqFunc_; }
  void setReqFunc(std::string v) { reqFunc_ = std::move(v); }
  const std::string& encKey() const { return encKey_; }
  void setEncKey(std::string v) { encKey_ = std::move(v); }
  // Nothing means the settings' response key.
  const std::optional<std::string>& encPubKey() const { return encPubKey_; }
  void setEncPubKey(std::optional<std::string> v) { encPubKey_ = std::move(v); }
  // Where the answer's device-identifier service id and strategy status go.
  void setEnvironment(std::shared_ptr<VynHeaderEnvironment> v) { environment_ = std::move(v); }

 private:
  bool transformRequestBody(std::vector<std::uint8_t>& body, pal::Ref<pal::Error>* error) const;
  bool transformAnswerBody(std::vector<std::uint8_t>& body, pal::Ref<pal::Error>* error) const;

  pal::Ref<VynRequestPackage> requestPackage_;
  std::string reqKey_ = "detail";
  std::string reqServant_ = "VynServer";
  std::string reqFunc_ = "sync";
  std::string encKey_;
  std::optional<std::string> encPubKey_;
  std::shared_ptr<VynHeaderEnvironment> environment_;
};
