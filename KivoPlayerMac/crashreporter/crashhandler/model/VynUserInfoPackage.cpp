/*
 * Builds the body of a summary upload from a batch of stored launch summaries. setDataToBuffer
 * creates a fresh wire model, lets createPOVModel fill it, and writes its fields by tag; each
 * summary converts itself on the way. The package itself is not changed by this, so it can be
 * written more than once.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynUserInfoPackage.h"

#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "pal/foundation/StringUtils.h"

namespace vyn {

void UserInfoPackage::writeTo(analyticskel::ZweOutputStream& os) const {
  os.write(type, 0);
  os.write(proceName, 1);
  os.write(deviceId, 2);
  os.write(summaryInfos, 3);
  os.write(valueMap, 4);
}

}  // namespace vyn

void VynUserInfoPackage::setDataToBuffer(analyticskel::BufferWriter& writer) {
  vyn::UserInfoPackage model;
  createPOVModel(model);
  analyticskel::ZweOutputStream out(writer);
  model.writeTo(out);
}

void VynUserInfoPackage::createPOVModel(vyn::UserInfoPackage& model) const {
  model.type = static_cast<std::int8_t>(type_ & 0xFF);
  if (deviceId_) {
    model.deviceId = *deviceId_;
  }
  if (proceName_) {
    model.proceName = *proceName_;
  }
  if (summaryInfos_) {
    for (const auto& summary : *summaryInfos_) {
      vyn::SummaryInfo info;
      // A null entry still adds a summary with default values (start time 0, cold start 1), so the
      // batch on the wire has as many entries as the list.
      if (summary) {
        summary->createPOVModel(info);
      }
      model.summaryInfos.push_back(std::move(info));
    }
  }
  if (valueMap_) {
    for (const auto& [key, value] : *valueMap_) {
      model.valueMap.insert_or_assign(key, value);
    }
  }
}

std::string VynUserInfoPackage::description() const {
  // A null list and an empty one both print as "()", whereas a null entry prints as "(null)" on
  // its own line.
  std::string summaries = "(";
  if (summaryInfos_) {
    for (const auto& summary : *summaryInfos_) {
      summaries += "\n" + (summary ? summary->description() : std::string("(null)"));
    }
  }
  summaries += ")";
  std::string values = "(null)";
  if (valueMap_) {
    values = pal::Value(pal::Dictionary(valueMap_->begin(), valueMap_->end())).description();
  }
  return pal::format("UserInfo :\ndevice id : %s \nprocess : %s \nvalueMap : %s \nsummary : %s",
                     deviceId_.value_or("(null)").c_str(), proceName_.value_or("(null)").c_str(),
                     values.c_str(), summaries.c_str());
}
