#pragma once
// MZRKivoLiveUpgradeService: asks the upgrade service for the newest version of the application and turns
// the JSON reply into an MZRUpgradeServiceResponese. The endpoint ("scheme://host:port") is a setting of
// the application; without one the check fails at once.

#include <functional>
#include <string>

#include "KVPEngine/Network/MZRUpgradeServiceResponese.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"

inline constexpr char kMZRUpgradeServiceEndpointKey[] = "MZRUpgradeServiceEndpoint";

class MZRKivoLiveUpgradeService : public pal::Object {
 public:
  // Runs on the main thread with a response or an error.
  using Completion = std::function<void(const pal::Ref<MZRUpgradeServiceResponese>& response,
                                        const pal::Ref<pal::Error>& error)>;

  // The endpoint with the query for this application's version ("0.0.0" when "activeUpgrade" is set) and
  // its channel; keys and values are percent-escaped. "" without an endpoint setting.
  static std::string upgradeURLString(const pal::Value& parameter);

  void checkUpgradeNewestWithParameter(const pal::Value& parameter, Completion completion);
  void checkUpgrade(const std::string& url, Completion completion);

  std::string className() const override { return "MZRKivoLiveUpgradeService"; }
};
