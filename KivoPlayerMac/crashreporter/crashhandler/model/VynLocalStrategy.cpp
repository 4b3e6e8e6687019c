/*
 * Keeps the service's strategy between answers and turns it into a record for the disk. An
 * instance starts from built-in defaults and can take its values from the body of an answer, which
 * is first read in full into a vyn::VynStrategy and only then copied over. The table in
 * strategyClass tells the base class what to archive. The description methods render the switches,
 * and the reason for a disabled service, as readable text.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalStrategy.h"

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynStrategy.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Texts from the wire are raw bytes; those that are not valid UTF-8 become null, so null members
// are possible even after a successful decode.
std::optional<std::string> utf8Text(const std::string& bytes) {
  if (!pal::isValidUtf8(bytes)) {
    return std::nullopt;
  }
  return bytes;
}

const char* yesNo(bool value) {
  return value ? "YES" : "NO";
}

// A value-map switch: a boolean or number, or a text such as "true", "YES" or "1".
bool switchValue(const pal::Value& value) {
  // Both kinds occur: the built-in map holds B1 as a boolean, while a map taken from an answer
  // holds texts.
  if (const auto* text = value.asString()) {
    return pal::boolValue(*text);
  }
  return value.boolValue();
}

}  // namespace

// The two plain addresses start as empty texts and not as null, a difference that isEqual sees.
VynLocalStrategy::VynLocalStrategy()
    : encKey_(VynSettings::requestCipherKey()),
      encPubKey_(VynSettings::responseCipherKey()),
      url_(std::string()),
      expUrl_(std::string()),
      valueMap_(pal::Dictionary{{"B1", pal::Value(true)}}),
      httpsUrl_(VynSettings::defaultEndpoint()),
      httpsExpUrl_(VynSettings::defaultEndpoint()) {}

// The table is built once, on first use, and links to the base class's table for the bookkeeping
// variables. The quoted names are the keys inside archives on disk, with or without an underscore,
// so renaming one breaks the match with records already written.
const VynArchiveClass& VynLocalStrategy::strategyClass() {
  static const VynArchiveClass cls{
      kArchiveClassName,
      &localObjectClass(),
      {
          vynarchive::string("encKey", &VynLocalStrategy::encKey_),
          vynarchive::string("encPubKey", &VynLocalStrategy::encPubKey_),
          vynarchive::boolean("enable", &VynLocalStrategy::enable_),
          vynarchive::boolean("userInfoEnable", &VynLocalStrategy::userInfoEnable_),
          vynarchive::boolean("queryEnable", &VynLocalStrategy::queryEnable_),
          vynarchive::string("_url", &VynLocalStrategy::url_),
          vynarchive::string("_expUrl", &VynLocalStrategy::expUrl_),
          vynarchive::dictionary("valueMap", &VynLocalStrategy::valueMap_),
          vynarchive::integer("_strategylastUpdateTime", &VynLocalStrategy::strategylastUpdateTime_),
          vynarchive::string("_httpsUrl", &VynLocalStrategy::httpsUrl_),
          vynarchive::string("_httpsExpUrl", &VynLocalStrategy::httpsExpUrl_),
      }};
  return cls;
}

// Decoding goes into a local struct because readFrom can throw halfway. Both handlers return
// before the first member is assigned, so old and new values never mix.
bool VynLocalStrategy::initLocalObjWithPovBuffer(analyticskel::ZweInputStream& in) {
  vyn::VynStrategy strategy;
  try {
    strategy.readFrom(in);
  } catch (const std::exception& e) {
    VynLog::error(pal::format("strategy processing occur error: %s", e.what()));
    return false;
  } catch (...) {
    VynLog::error("strategy processing occur unknown error");
    return false;
  }
  enable_ = strategy.enable;
  userInfoEnable_ = strategy.userInfoEnable;
  queryEnable_ = strategy.queryEnable;
  url_ = utf8Text(strategy.url);
  expUrl_ = utf8Text(strategy.expUrl);
  encKey_ = utf8Text(strategy.security.encKey);
  encPubKey_ = utf8Text(strategy.security.encPubKey);
  strategylastUpdateTime_ = strategy.strategylastUpdateTime;
  httpsUrl_ = utf8Text(strategy.httpsUrl);
  httpsExpUrl_ = utf8Text(strategy.httpsExpUrl);
  // The new map replaces the old one whole, built-in B1 included; if the answer sends no B1,
  // descriptionWithStatus still counts it as on. A pair is dropped when either its key or its
  // value is not valid UTF-8.
  pal::Dictionary values;
  for (const auto& [key, value] : strategy.valueMap) {
    if (pal::isValidUtf8(key) && pal::isValidUtf8(value)) {
      values.emplace(key, value);
    }
  }
  valueMap_ = std::move(values);
  if (VynLog::level() >= VynLog::kInfoLevel) {
    VynLog::info(pal::format(
        "ResponsePackage.sBuffer: [%d, %d, %d], %lld, url=%s, expUrl=%s, httpsUrl=%s, httpsExpUrl=%s",
        enable_, userInfoEnable_, queryEnable_, static_cast<long long>(strategylastUpdateTime_),
        url_.value_or("(null)").c_str(), expUrl_.value_or("(null)").c_str(),
        httpsUrl_.value_or("(null)").c_str(), httpsExpUrl_.value_or("(null)").c_str()));
  }
  return true;
}

// Two null texts are equal, but null and an empty text are not. Value maps are stricter: if both
// are null, the strategies are unequal unless they are the same object.
bool VynLocalStrategy::isEqual(const VynLocalStrategy* other) const {
  if (other == this) {
    return true;
  }
  if (other == nullptr) {
    return false;
  }
  return enable_ == other->enable_ && userInfoEnable_ == other->userInfoEnable_ &&
         queryEnable_ == other->queryEnable_ && url_ == other->url_ && expUrl_ == other->expUrl_ &&
         encKey_ == other->encKey_ && encPubKey_ == other->encPubKey_ &&
         strategylastUpdateTime_ == other->strategylastUpdateTime_ && valueMap_ && other->valueMap_ &&
         *valueMap_ == *other->valueMap_;
}

std::string VynLocalStrategy::reasonDesc(const std::optional<std::string>& status) {
  const std::string host = VynSettings::serviceHost();
  if (status == "IN_BLACK_LIST") {
    return "Appid is in black list,please contact " + host + " for more infomation";
  }
  if (status == "VERSION_DELETE") {
    return "Current App Version is deleted,please contact " + host + " for more infomation";
  }
  if (status == "NOT_REGISTER") {
    return "Appid is not registered,register your app at " + host;
  }
  return "Unknown Reason";
}

std::string VynLocalStrategy::description() const {
  return descriptionWithStatus(VynModelBase::getDefualtAnaModel()->strategyStatus());
}

// A missing map or a missing B1 reads as YES for the block monitor. The reason text is added only
// while reporting is switched off.
std::string VynLocalStrategy::descriptionWithStatus(const std::optional<std::string>& status) const {
  bool blockMonitor = true;
  if (valueMap_) {
    const auto found = valueMap_->find("B1");
    if (found != valueMap_->end()) {
      blockMonitor = switchValue(found->second);
    }
  }
  const std::string information =
      enable_ ? std::string() : pal::format("\nInfomation:%s\n\n", reasonDesc(status).c_str());
  return pal::format(
      "StrategyUpdateTime: %lld, Crash Report Enable: %s, Block Monitor Enable: %s, "
      "Analytics Enable: %s, %s",
      static_cast<long long>(strategylastUpdateTime_), yesNo(enable_), yesNo(blockMonitor),
      yesNo(userInfoEnable_), information.c_str());
}

std::string VynLocalStrategy::debugDescription() const {
  const std::string values = valueMap_ ? pal::Value(*valueMap_).description() : std::string("(null)");
  return pal::format("%lld %s %d %d", static_cast<long long>(strategylastUpdateTime_), values.c_str(),
                     enable_, userInfoEnable_);
}
