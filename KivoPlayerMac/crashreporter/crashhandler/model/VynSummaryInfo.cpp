/*
 * Holds one launch summary in two forms and converts from one to the other. VynSummaryInfo is the
 * stored form, archived by name through summaryClass, and its texts may be null. For an upload,
 * createPOVModel copies it into vyn::SummaryInfo, which has no nulls and is written by tag number.
 * The names and the tags are independent of each other, so a new field has to be added to both
 * tables and to createPOVModel.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynSummaryInfo.h"

#include <ctime>

#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"
#include "pal/foundation/StringUtils.h"

namespace vyn {

void SummaryInfo::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(startTime, 0);
  os.write(startType, 1);
  os.write(userid, 2);
  os.write(proc, 3);
  os.write(sessionId, 4);
  os.write(valueMap, 5);
  os.write(gatewayIp, 6);
  os.write(coldStart, 7);
}

}  // namespace vyn

namespace {

std::string mapDescription(const VynStringMap& map) {
  if (!map) {
    return "(null)";
  }
  pal::Dictionary d(map->begin(), map->end());
  return pal::Value(std::move(d)).description();
}

// A moment as "2023-11-14 22:13:20 +0000".
std::string dateText(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // gmtime_r fills the caller's own struct, unlike gmtime with its shared buffer. For 1700000000
  // it gives tm_year 123 and tm_mon 10, hence the added 1900 and 1 for 2023-11.
  gmtime_r(&t, &tm);
  return pal::format("%d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace

const VynArchiveClass& VynSummaryInfo::summaryClass() {
  static const VynArchiveClass cls{kArchiveClassName,
                                   &localObjectClass(),
                                   {
                                       vynarchive::integer("startTime", &VynSummaryInfo::startTime_),
                                       vynarchive::integer("startType", &VynSummaryInfo::startType_),
                                       vynarchive::string("_userid", &VynSummaryInfo::userid_),
                                       vynarchive::string("proc", &VynSummaryInfo::proc_),
                                       vynarchive::string("sessionId", &VynSummaryInfo::sessionId_),
                                       vynarchive::string("_gatewayIp", &VynSummaryInfo::gatewayIp_),
                                       vynarchive::boolean("_coldStart", &VynSummaryInfo::coldStart_),
                                       vynarchive::stringMap("_valueMap", &VynSummaryInfo::valueMap_),
                                   }};
  return cls;
}

// Null texts leave the model's fields as they are, which is empty in a fresh model. Map entries
// are merged into those already there, and an equal key takes the new value.
void VynSummaryInfo::createPOVModel(vyn::SummaryInfo& model) const {
  model.startTime = startTime_;
  // The wire field has 8 bits: 2 stays 2, and 258 (0x102) would also be sent as 2.
  model.startType = static_cast<std::int8_t>(startType_ & 0xFF);
  if (userid_) {
    model.userid = *userid_;
  }
  if (proc_) {
    model.proc = *proc_;
  }
  if (sessionId_) {
    model.sessionId = *sessionId_;
  }
  if (gatewayIp_) {
    model.gatewayIp = *gatewayIp_;
  }
  model.coldStart = coldStart_ ? 1 : 0;
  if (valueMap_) {
    for (const auto& [key, value] : *valueMap_) {
      model.valueMap.insert_or_assign(key, value);
    }
  }
}

std::string VynSummaryInfo::description() const {
  // Milliseconds to whole seconds, truncated towards zero.
  return pal::format(
      "Summary :\nuser id : %s \nprocess : %s \nstarttype : %d \nstarttime : %s \ncolodstart: %d\n"
      "ValueMap:%s\n",
      userid_.value_or("(null)").c_str(), proc_.value_or("(null)").c_str(), startType_,
      dateText(startTime_ / 1000).c_str(), coldStart_ ? 1 : 0, mapDescription(valueMap_).c_str());
}
