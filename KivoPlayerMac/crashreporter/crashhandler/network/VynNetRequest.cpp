/*
 * Posts one encoded packet and turns the result into a success or failure call on the delegate.
 * initWithUrl fixes address, package, key and model; startAsync checks the preconditions, encodes
 * and sends; completeExchange sorts the answer into doSuccessOperation or doFailOperation. A
 * failure before sending takes the same doFailOperation path, so the delegate can be called from
 * inside startAsync, before it returns. Failure gives up the delegate, while success keeps it.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequest.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynErrorPopulator.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Covers exchanges that could not start and answers that were rejected; transport and decoding
// errors are passed on as they came.
pal::Ref<pal::Error> makeError(std::int64_t code, const std::string& description) {
  pal::Ref<pal::Error> error;
  VynErrorPopulator::populateError(&error, code, description);
  return error;
}

bool beginsWithHttpsInAnyCase(const std::string& url) {
  std::string prefix = url.substr(0, 6);
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return prefix == "https:";
}

std::int64_t systemNowMs() {
  const auto seconds =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The cast drops the fraction of a millisecond: 1.2345 s becomes 1234.
  return static_cast<std::int64_t>(seconds * 1000);
}

}  // namespace

pal::Ref<VynNetRequest> VynNetRequest::initWithUrl(const std::optional<std::string>& url,
                                                   pal::Ref<VynRequestPackage> requestPkg,
                                                   std::shared_ptr<VynNetRequestDelegate> delegate,
                                                   pal::Ref<VynModelBase> model) {
  auto request = std::make_shared<VynNetRequest>();
  request->serverUrl_ = url;
  if (!url || !url->starts_with("http")) {
    request->serverUrl_ = VynCrashModuleLink::shared()->targetUrl(VynCrashModuleLink::kCrashUrl);
  }
  request->reqDataPkg_ = std::make_unique<VynReqDataPackage>();
  request->reqDataPkg_->setRequestPackage(std::move(requestPkg));
  const auto link = VynCrashModuleLink::shared();
  if (const auto strategy = link->localStrategy(); strategy && link->hasLocalDB()) {
    // A strategy without a usable key leaves the configured one in place.
    if (strategy->encKey() && !strategy->encKey()->empty()) {
      request->reqDataPkg_->setEncKey(*strategy->encKey());
    }
  }
  request->delegate_ = std::move(delegate);
  request->model_ = model ? std::move(model) : VynModelBase::getDefualtAnaModel();
  return request;
}

void VynNetRequest::startAsync() {
  // Raised before the checks, because each early return goes through doFailOperation, which lowers
  // it again.
  uploadingCrash_ = true;
  // Reachability stops the exchange only when setCheckNetStatus(true) was called; by default an
  // offline request is still tried.
  if (checkNetStatus_ && !VynInfo::isNetworkReachable()) {
    doFailOperation(makeError(kVynErrorRequestNotStarted, "error request network not avalibale"));
    return;
  }
  if (!serverUrl_ || serverUrl_->empty()) {
    doFailOperation(makeError(kVynErrorRequestNotStarted, "error request url is nil"));
    return;
  }
  pal::Ref<pal::Error> encodeError;
  auto body = reqDataPkg_->createReqData(&encodeError);
  if (!body) {
    doFailOperation(makeError(kVynErrorRequestNotStarted, "error create data is nil"));
    return;
  }
  // 0 stands for Wi-Fi and 1 for another reachable network. The value is taken at sending time and
  // handed to the response in doSuccessOperation.
  networkType_ = kNetworkTypeUnknown;
  if (VynInfo::isNetworkReachable()) {
    networkType_ = VynInfo::isWIFIAvailable() ? 0 : 1;
  }
  // This copy has to be made before the body is moved into the HTTP request below.
  retryPostData_ = body;

  VynUrlRequest http;
  http.url = *serverUrl_;
  http.method = "POST";
  http.timeout = std::chrono::seconds(60);
  if (beginsWithHttpsInAnyCase(http.url)) {
    http.headers.emplace_back("tls", "1");
  }
  http.headers.emplace_back("pid", model_->appId());
  http.headers.emplace_back("pver", model_->appVersion());
  http.headers.emplace_back("bid", model_->bundleId());
  http.body = std::move(body);

  // The callback holds the request weakly, so a pending exchange does not keep it alive; once its
  // owners let go, a late answer is dropped and the delegate hears nothing.
  std::weak_ptr<VynNetRequest> weakSelf = sharedFrom<VynNetRequest>();
  httpRequest_ = VynHttpRequest::initWithUrlRequest(
      std::move(http),
      [weakSelf](const std::optional<pal::Bytes>& data, const std::optional<VynUrlResponse>& response,
                 const pal::Ref<pal::Error>& error) {
        if (auto self = weakSelf.lock()) {
          self->completeExchange(data, response, error);
        }
      });
  if (httpRequest_) {
    httpRequest_->start();
  }
}

void VynNetRequest::completeExchange(const std::optional<pal::Bytes>& data,
                                     const std::optional<VynUrlResponse>& response,
                                     const pal::Ref<pal::Error>& error) {
  uploadingCrash_ = false;
  if (error) {
    doFailOperation(error);
    return;
  }
  // Missing data counts as zero bytes, which the length test below rejects, so the later *data is
  // reached only with a value.
  const std::int64_t received = data ? static_cast<std::int64_t>(data->size()) : 0;
  // Without response details only the minimum length is tested. With them, status 200, 512 bytes
  // announced and 500 received is still a rejection.
  if (response && (response->statusCode != 200 || response->expectedContentLength != received)) {
    doFailOperation(makeError(
        kVynErrorAnswerRejected,
        pal::format(
            "\nResponse data invalid ! \nstatus code : %lld \nexpectedContentLength : %lld \nresponseData "
            "length : %lld",
            static_cast<long long>(response->statusCode),
            static_cast<long long>(response->expectedContentLength), static_cast<long long>(received))));
    return;
  }
  // Three bytes or fewer are refused before decoding; four are passed on.
  if (received <= 3) {
    doFailOperation(makeError(kVynErrorAnswerRejected,
                              pal::format("\nResponse data invalid ! \nresponseData length : %lld",
                                          static_cast<long long>(received))));
    return;
  }
  pal::Ref<pal::Error> decodeError;
  auto decoded = reqDataPkg_->createRspData(*data, &decodeError);
  // A package that arrives together with an error counts as a failure.
  if (decoded && !decodeError) {
    doSuccessOperation(decoded);
  } else {
    doFailOperation(decodeError);
  }
}

void VynNetRequest::doSuccessOperation(const pal::Ref<VynResponsePackage>& response) {
  uploadingCrash_ = false;
  // The model and the response are completed before the delegate is called, so its callback
  // already sees the new values.
  response->setNetworkType(networkType_);
  // An empty address is what an answer without one decodes to.
  if (response->gateWayIp() && !response->gateWayIp()->empty()) {
    model_->setGatewayIP(*response->gateWayIp());
  }
  // Zero means that the answer carried no time, and the earlier offset stays. Otherwise the offset
  // is server minus local: 1700000005000 against 1700000000000 gives 5000, to be added to local
  // times.
  if (response->serverTime() != 0) {
    const std::int64_t now = now_ ? now_() : systemNowMs();
    model_->setServerTimeDelta(response->serverTime() - now);
  }
  if (delegate_) {
    delegate_->finishWithResponse(response, requestPackage());
  }
}

// The error may be null, which is logged as "(null)" and passed on as it is. Afterwards this
// request has no delegate, so using it again needs setDelegate first.
void VynNetRequest::doFailOperation(const pal::Ref<pal::Error>& error) {
  uploadingCrash_ = false;
  VynLog::warn(pal::format("******Http request failed with error %s",
                           error ? error->localizedDescription().c_str() : "(null)"));
  // The delegate is dropped before it is told, so that it may start a new exchange from its callback.
  const auto delegate = std::move(delegate_);
  delegate_ = nullptr;
  if (delegate) {
    delegate->failWithResponse(error, requestPackage());
  }
}
