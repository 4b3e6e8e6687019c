/*
 * Turns a decoded response header into an object and has the body read by the class registered for
 * its command. Header values are taken over first, so they are kept when the body cannot be
 * delivered. In that case the package comes back with a null sBuffer, which callers must expect.
 */
#include "KivoPlayerMac/crashreporter/common/model/VynResponsePackage.h"

#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/model/VynLocalObjInitWithPovProtocol.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/StringUtils.h"

namespace {

// A text from the service, or none when its bytes are not UTF-8.
std::optional<std::string> utf8Text(const std::string& bytes) {
  if (!pal::isValidUtf8(bytes)) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

pal::Ref<VynResponsePackage> VynResponsePackage::responsePackageWithPOVModel(const vyn::ResponsePkg& model) {
  return responsePackageWithPOVModel(model, VynHeaderEnvironment::shared());
}

pal::Ref<VynResponsePackage> VynResponsePackage::responsePackageWithPOVModel(
    const vyn::ResponsePkg& model,
    std::shared_ptr<VynHeaderEnvironment> environment) {
  // The environment has to be in place before setNorbi and setStatus run, because they pass new
  // values on through it.
  auto package = std::make_shared<VynResponsePackage>();
  package->environment_ = std::move(environment);
  package->cmd_ = model.cmd;
  package->result_ = model.result;
  package->serverTime_ = model.serverTime;
  VynLog::info(pal::format("ResponsePackage: result=%d, cmd=%d, norbi=%s, status=%s", model.result, model.cmd,
                           model.norbi.c_str(), model.status.c_str()));
  package->setGateWayIp(utf8Text(model.gateWayIp));
  package->setNorbi(utf8Text(model.norbi));
  package->setStatus(utf8Text(model.status));

  // Command 0 means no body lookup: the header alone is returned, without the error line an
  // unregistered command gets.
  if (package->cmd_ == 0) {
    return package;
  }
  const auto type = VynProtocolDataRegister::sharedInstance().getResponseObjectType(package->cmd_);
  if (!type) {
    VynLog::error(pal::format("SDK internal err, not regist response analyze for type %i", package->cmd_));
    return package;
  }
  pal::Ref<pal::Object> body = type->create();
  auto* reader = dynamic_cast<VynLocalObjInitWithPovProtocol*>(body.get());
  if (reader == nullptr) {
    VynLog::error("mix data element did not implement protocol VynLocalObjInitWithPovProtocol");
    return package;
  }
  analyticskel::ZweInputStream in(model.sBuffer.data(), model.sBuffer.size());
  // A reader that answers false has its instance dropped, and sBuffer stays null.
  if (reader->initLocalObjWithPovBuffer(in)) {
    package->sBuffer_ = std::move(body);
  }
  return package;
}

void VynResponsePackage::setNorbi(std::optional<std::string> v) {
  // A fresh package holds no value, so the first one present counts as changed and is passed on;
  // setting the same text again is not. An absent value clears this copy but leaves the
  // environment's value alone.
  if (v && v != norbi_ && environment_) {
    environment_->setNorbi(*v);
  }
  norbi_ = std::move(v);
}

void VynResponsePackage::setStatus(std::optional<std::string> v) {
  // Follows the same rule as setNorbi, with the strategy status as the value passed on.
  if (v && v != status_ && environment_) {
    environment_->setStrategyStatus(*v);
  }
  status_ = std::move(v);
}
