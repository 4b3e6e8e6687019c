/*
 * Builds the upgrade query, sends it as a GET request and hands the caller a typed response or an
 * error. The parameters become a URL, the URL goes to the shared check, and the reply passes
 * through the parser before a response object is made from it. An empty URL is the sign that no
 * endpoint is set, and it ends the check before a request exists.
 */
#include "KVPEngine/Network/MZRKivoLiveUpgradeService.h"

#include "KVPEngine/AppInfoConfig/KVPConfig.h"
#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/CGIService/MZRHttpTransferLoop.h"
#include "KVPEngine/Network/CGIService/MZRServiceHttpRequest.h"
#include "KVPEngine/Network/CGIService/MZRServiceResponseParser.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/URL.h"

std::string MZRKivoLiveUpgradeService::upgradeURLString(const pal::Value& parameter) {
  const std::string endpoint =
      pal::Bundle::mainBundle()->objectForInfoDictionaryKey(kMZRUpgradeServiceEndpointKey).stringValue();
  if (endpoint.empty()) {
    return "";
  }
  const pal::Value& active = parameter["activeUpgrade"];
  // The flag may come as text or as a boolean, and each form has its own conversion.
  const bool activeUpgrade = active.isString() ? pal::boolValue(active.stringValue()) : active.boolValue();
  const std::string version = activeUpgrade ? "0.0.0" : KVPConfig::appVersion();
  const std::string market = KVPConfig::appChannelInfo()->appChannelName().value_or("");
  const auto allowed = pal::urlQueryComponentAllowedCharacters();
  // The format adds "/?" itself, so an endpoint setting that ends in a slash would give "//?". The
  // version and channel are escaped because a raw "&" in either would start a new query field.
  return pal::format("%s/?os=3&platform=7&app_platform=69&app_version_name=%s&market_id=%s", endpoint.c_str(),
                     pal::percentEscape(version, allowed).c_str(),
                     pal::percentEscape(market, allowed).c_str());
}

void MZRKivoLiveUpgradeService::checkUpgradeNewestWithParameter(const pal::Value& parameter,
                                                                Completion completion) {
  checkUpgrade(upgradeURLString(parameter), std::move(completion));
}

void MZRKivoLiveUpgradeService::checkUpgrade(const std::string& url, Completion completion) {
  if (url.empty()) {
    // Queued rather than called directly: the completion stays on the main thread, and a caller
    // already there gets it after this call has returned.
    pal::DispatchQueue::main()->async([completion = std::move(completion)] {
      if (completion) {
        completion(nullptr,
                   pal::Error::make(MZRURLErrorDomain, MZRURLErrorBadURL,
                                    {{pal::kErrorLocalizedDescriptionKey, "no upgrade endpoint is set"}}));
      }
    });
    return;
  }
  auto request = MZRServiceHttpRequest::initWithURL(url, MZRCgiServiceError::kUpgradeModule,
                                                    MZRHttpSessionManager::kMethodGET);
  request->sendRequestWithCompletionHandle(
      [completion = std::move(completion)](const pal::Ref<MZRServiceHttpRequest>& sent,
                                           const pal::Value& responseObject,
                                           const pal::Ref<pal::Error>& transportError) {
        pal::Ref<pal::Error> error = transportError;
        pal::Ref<MZRUpgradeServiceResponese> response;
        if (!error) {
          // Parsing happens only after a successful transfer. The parser reports failure through
          // the same error variable, and the response is then left null.
          auto parsed = MZRServiceResponseParser::responseParserJSON(responseObject, sent->module(), &error);
          if (!error) {
            response = MZRUpgradeServiceResponese::initWithAttributes(parsed.value_or(pal::Value()));
          }
        }
        return MZRServiceHttpResponse::initWithResponseObject(
            pal::Value(response),
            [completion, response](const pal::Value&, const pal::Ref<pal::Error>& finalError) {
              if (completion) {
                // An error at this last stage wins over a response already built, so the caller
                // does not get both.
                completion(finalError ? nullptr : response, finalError);
              }
            },
            error);
      });
}
