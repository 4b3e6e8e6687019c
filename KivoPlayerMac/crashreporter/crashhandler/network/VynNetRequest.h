#pragma once
// VynNetRequest: one protocol exchange with the crash-report service: the request header is encoded into a
// packet, posted, the HTTP answer is checked (status 200 with exactly the announced length), decoded, its
// gateway address and clock offset go to the environment model, and the delegate hears the outcome.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"
#include "KivoPlayerMac/crashreporter/common/VynReqDataPackage.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynHttpRequest.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequestDelegate.h"
#include "pal/foundation/Object.h"

class VynNetRequest : public pal::Object {
 public:
  static constexpr std::uint64_t kNetworkTypeUnknown = VynResponsePackage::kNetworkTypeUnknown;

  // An address that does not begin with "http" is replaced by the crash module's crash-report address.
  // The model is the shared environment model unless one is given.
  static pal::Ref<VynNetRequest> initWithUrl(const std::optional<std::string>& url,
                                             pal::Ref<VynRequestPackage> requestPkg,
                                             std::shared_ptr<VynNetRequestDelegate> delegate,
                                             pal::Ref<VynModelBase> model = nullptr);

  // Runs the exchange and returns at once.
  void startAsync();
  void doSuccessOperation(const pal::Ref<VynResponsePackage>& response);
  void doFailOperation(const pal::Ref<pal::Error>& error);

  const std::optional<std::string>& serverUrl() const { return serverUrl_; }
  void setServerUrl(std::optional<std::string> url) { serverUrl_ = std::move(url); }
  VynReqDataPackage& reqDataPkg() { return *reqDataPkg_; }
  const std::shared_ptr<VynNetRequestDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<VynNetRequestDelegate> delegate) { delegate_ = std::move(delegate); }
  bool uploadingCrash() const { return uploadingCrash_; }
  bool checkNetStatus() const { return checkNetStatus_; }
  void setCheckNetStatus(bool check) { checkNetStatus_ = check; }
  std::int32_t priority() const { return priority_; }
  void setPriority(std::int32_t priority) { priority_ = priority; }
  const std::optional<pal::Bytes>& retryPostData() const { return retryPostData_; }
  std::uint64_t networkType() const { return networkType_; }
  const pal::Ref<VynHttpRequest>& httpRequest() const { return httpRequest_; }
  // Where "now" comes from (ms since 1970) for the clock offset; the system clock unless a test sets one.
  void setCurrentTimeSource(std::function<std::int64_t()> source) { now_ = std::move(source); }

  std::string className() const override { return "VynNetRequest"; }

 private:
  void completeExchange(const std::optional<pal::Bytes>& data,
                        const std::optional<VynUrlResponse>& response,
                        const pal::Ref<pal::Error>& error);
  pal::Ref<VynRequestPackage> requestPackage() const { return reqDataPkg_->requestPackage(); }

  std::optional<std::string> serverUrl_;
  std::unique_ptr<VynReqDataPackage> reqDataPkg_;
  std::shared_ptr<VynNetRequestDelegate> delegate_;
  pal::Ref<VynModelBase> model_;
  bool uploadingCrash_ = false;
  bool checkNetStatus_ = false;
  std::int32_t priority_ = 0;
  std::optional<pal::Bytes> retryPostData_;
  std::uint64_t networkType_ = kNetworkTypeUnknown;
  pal::Ref<VynHttpRequest> httpRequest_;
  std::function<std::int64_t()> now_;
};
