/*
 * Holds the values of one request until they are encoded. The usual path is initWithData, optional
 * changes through the setters, then VynReqDataPackage, which calls createPOVModel while building
 * the request bytes. The setters just store their value: they neither validate it nor inform the
 * environment, and a change counts for encodings made afterwards.
 */
#pragma once
// VynRequestPackage: the request header as an object, filled from the environment, that writes itself
// into the encoded structure vyn::RequestPkg (with its body object's encoding in field 7).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/VynHeaderEnvironment.h"
#include "KivoPlayerMac/crashreporter/common/model/RequestPkg.h"
#include "pal/foundation/Object.h"

class VynRequestPackage : public pal::Object {
 public:
  // Command numbers leave as tag 6 of the header. createPackageForBlockData chooses 630 itself,
  // while initWithData accepts whatever number it is given.
  static constexpr std::int32_t kCommandStrategy = 510;
  static constexpr std::int32_t kCommandExceptionUpload = 630;
  static constexpr std::int32_t kCommandUserInfo = 640;

  // A header for this command and body, filled from the environment.
  static pal::Ref<VynRequestPackage> initWithData(const VynHeaderEnvironment& environment,
                                                  std::int32_t cmd,
                                                  pal::Ref<pal::Object> sBuffer);
  // An exception-upload header (command 630) from the shared environment; nullptr when none is installed.
  static pal::Ref<VynRequestPackage> createPackageForBlockData(pal::Ref<pal::Object> sBuffer);

  // Fills the structure; the body goes into field 7 when the body object writes itself.
  void createPOVModel(vyn::RequestPkg& model) const;

  std::string className() const override { return "VynRequestPackage"; }

  std::int8_t platformId() const { return platformId_; }
  // An 8-bit value, so it must lie between -128 and 127, although the encoded field has 32 bits.
  void setPlatformId(std::int8_t v) { platformId_ = v; }
  const std::string& productId() const { return productId_; }
  void setProductId(std::string v) { productId_ = std::move(v); }
  const std::string& bundleId() const { return bundleId_; }
  void setBundleId(std::string v) { bundleId_ = std::move(v); }
  const std::string& productVersion() const { return productVersion_; }
  void setProductVersion(std::string v) { productVersion_ = std::move(v); }
  const std::string& channel() const { return channel_; }
  void setChannel(std::string v) { channel_ = std::move(v); }
  const std::string& sdkVersion() const { return sdkVersion_; }
  void setSdkVersion(std::string v) { sdkVersion_ = std::move(v); }
  std::int32_t cmd() const { return cmd_; }
  void setCmd(std::int32_t v) { cmd_ = v; }
  const pal::Ref<pal::Object>& sBuffer() const { return sBuffer_; }
  // The object is shared, not encoded here, so changes made to it before createPOVModel still go
  // out. Its class must derive from VynObjTransToZweBufferProtocol, or the body field is not
  // filled.
  void setSBuffer(pal::Ref<pal::Object> v) { sBuffer_ = std::move(v); }
  const std::string& hardwareOs() const { return hardwareOs_; }
  void setHardwareOs(std::string v) { hardwareOs_ = std::move(v); }
  const std::string& model() const { return model_; }
  void setModel(std::string v) { model_ = std::move(v); }
  const std::map<std::string, std::string>& reserved() const { return reserved_; }
  // Replaces the whole map, including the "A21" and "A22" entries that initWithData put there. To
  // add an entry, copy reserved(), extend the copy and set that.
  void setReserved(std::map<std::string, std::string> v) { reserved_ = std::move(v); }
  const std::string& sessionId() const { return sessionId_; }
  void setSessionId(std::string v) { sessionId_ = std::move(v); }
  const std::string& sdkId() const { return sdkId_; }
  void setSdkId(std::string v) { sdkId_ = std::move(v); }
  const std::string& deviceId() const { return deviceId_; }
  // Changes the device id field alone; entry "A22" of the reserved map keeps the value it was
  // given by initWithData.
  void setDeviceId(std::string v) { deviceId_ = std::move(v); }
  const std::string& apn() const { return apn_; }
  void setApn(std::string v) { apn_ = std::move(v); }
  const std::string& norbi() const { return norbi_; }
  // Unlike the setter of the same name in VynResponsePackage, this one does not pass the value on
  // to the environment.
  void setNorbi(std::string v) { norbi_ = std::move(v); }
  const std::string& networkType() const { return networkType_; }
  void setNetworkType(std::string v) { networkType_ = std::move(v); }
  const std::string& idfv() const { return idfv_; }
  void setIdfv(std::string v) { idfv_ = std::move(v); }
  std::int64_t strategylastUpdateTime() const { return strategylastUpdateTime_; }
  // Milliseconds since 1970, with 0 when there is no strategy, as the environment reports it.
  void setStrategylastUpdateTime(std::int64_t v) { strategylastUpdateTime_ = v; }

 private:
  // The zero and the empty texts below hold for an object made without initWithData, which sets 4
  // here.
  std::int8_t platformId_ = 0;
  std::string productId_;
  std::string bundleId_;
  std::string productVersion_;
  std::string channel_;
  std::string sdkVersion_;
  std::int32_t cmd_ = 0;
  // May be null, which produces an empty body that VynReqDataPackage sends neither compressed nor
  // enciphered.
  pal::Ref<pal::Object> sBuffer_;
  std::string hardwareOs_;
  std::string model_;
  std::map<std::string, std::string> reserved_;
  std::string sessionId_;
  std::string sdkId_;
  std::string deviceId_;
  std::string apn_;
  std::string norbi_;
  std::string networkType_;
  std::string idfv_;
  std::int64_t strategylastUpdateTime_ = 0;
};
