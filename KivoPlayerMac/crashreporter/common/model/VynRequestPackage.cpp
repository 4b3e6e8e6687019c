/*
 * Takes a snapshot of the environment into a request header and later copies it into the encodable
 * structure. Environment changes after initWithData do not show in the header, whereas the body
 * object is encoded only when createPOVModel runs.
 */
#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"

#include "KivoPlayerMac/crashreporter/common/model/VynObjTransToZweBufferProtocol.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Sent as tag 0 of the header, widened there from 8 to 32 bits.
constexpr std::int8_t kPlatformId = 4;
constexpr const char* kSdkId = "com.wexmoor.tavrik";
constexpr const char* kNetworkType = "unknown";

}  // namespace

// The openudid is stored twice, as the device id and as reserved entry "A22". A body may be null;
// the header then goes out with an empty body field.
pal::Ref<VynRequestPackage> VynRequestPackage::initWithData(const VynHeaderEnvironment& environment,
                                                            std::int32_t cmd,
                                                            pal::Ref<pal::Object> sBuffer) {
  auto package = std::make_shared<VynRequestPackage>();
  package->sdkVersion_ = environment.sdkVersion();
  package->platformId_ = kPlatformId;
  package->productId_ = environment.appId();
  package->productVersion_ = environment.appVersion();
  package->cmd_ = cmd;
  package->sBuffer_ = std::move(sBuffer);
  package->model_ = environment.hardwareModel();
  package->hardwareOs_ = environment.osVer();
  package->bundleId_ = environment.bundleId();
  package->channel_ = environment.channel();
  package->sessionId_ = environment.sessionId();
  package->apn_ = environment.networkAPN();
  package->networkType_ = kNetworkType;
  package->norbi_ = environment.norbi();
  package->idfv_ = environment.idfv();
  package->deviceId_ = environment.openudid();
  package->sdkId_ = kSdkId;
  package->strategylastUpdateTime_ = environment.strategyLastUpdateTime();
  package->reserved_ = {{"A21", environment.userid()}, {"A22", environment.openudid()}};
  VynLog::info(pal::format("RequestPackage: cmd=%d, norbi=%s, idfv=%s, updateTime=%lld", cmd,
                           package->norbi_.c_str(), package->idfv_.c_str(),
                           static_cast<long long>(package->strategylastUpdateTime_)));
  return package;
}

pal::Ref<VynRequestPackage> VynRequestPackage::createPackageForBlockData(pal::Ref<pal::Object> sBuffer) {
  // The local shared pointer keeps the environment alive while the header is filled, even if
  // another thread installs a different one.
  const auto environment = VynHeaderEnvironment::shared();
  if (!environment) {
    return nullptr;
  }
  return initWithData(*environment, kCommandExceptionUpload, std::move(sBuffer));
}

// Expects a freshly made structure: nothing is reset first, so a body or reserved entry already in
// it can remain.
void VynRequestPackage::createPOVModel(vyn::RequestPkg& model) const {
  model.platformId = platformId_;
  model.cmd = cmd_;
  model.strategylastUpdateTime = strategylastUpdateTime_;
  model.productId = productId_;
  model.bundleId = bundleId_;
  model.productVersion = productVersion_;
  model.channel = channel_;
  model.sdkVersion = sdkVersion_;
  model.model = model_;
  model.hardwareOs = hardwareOs_;
  model.sessionId = sessionId_;
  model.sdkId = sdkId_;
  model.deviceId = deviceId_;
  model.apn = apn_;
  model.norbi = norbi_;
  model.networkType = networkType_;
  model.idfv = idfv_;
  // The body is held as a plain object, so the cast asks at run time whether it can write itself.
  // A null body or another class yields null, and the field is left untouched.
  if (auto* body = dynamic_cast<VynObjTransToZweBufferProtocol*>(sBuffer_.get())) {
    analyticskel::BufferWriter writer;
    body->setDataToBuffer(writer);
    model.sBuffer = writer.bytes();
  }
  for (const auto& [key, value] : reserved_) {
    // Entries are merged by key: one from this header replaces an entry of the same key in the
    // structure.
    model.reserved.insert_or_assign(key, value);
  }
}
