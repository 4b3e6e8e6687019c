/*
 * Carries a crash record between its object in memory, its archive and its upload structure.
 * expObjClass ties the stored keys to members, make starts a fresh record, and createPOVModel
 * fills the structure. The two mappings differ: hash is archived but not uploaded, while the
 * uploaded dcount comes from the base class and its table.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"

namespace {

// Keeps the target's default when the field is unset; a set but empty text does overwrite it.
void copyIfSet(const std::optional<std::string>& field, std::string& target) {
  if (field) {
    target = *field;
  }
}

}  // namespace

// Keys such as "cashTime", "excepitonAddress" and "_gatewayIp" name values in stored archives, so
// their spelling must stay as it is. Building the table also registers VynAppInfo,
// VynExpAttachment and VynAppSession for decoding.
const VynArchiveClass& VynExpObj::expObjClass() {
  static const VynArchiveClass cls{kArchiveClassName,
                                   &localObjectClass(),
                                   {
                                       vynarchive::string("crashType", &VynExpObj::crashType_),
                                       vynarchive::integer("cashTime", &VynExpObj::cashTime_),
                                       vynarchive::string("exceptionType", &VynExpObj::exceptionType_),
                                       vynarchive::string("excepitonAddress", &VynExpObj::excepitonAddress_),
                                       vynarchive::string("callStack", &VynExpObj::callStack_),
                                       vynarchive::string("causedBy", &VynExpObj::causedBy_),
                                       vynarchive::string("threadName", &VynExpObj::threadName_),
                                       vynarchive::string("hash", &VynExpObj::hash_),
                                       vynarchive::stringMap("allStacks", &VynExpObj::allStacks_),
                                       vynarchive::object("appInfo", &VynExpObj::appInfo_),
                                       vynarchive::objectArray("appInfoList", &VynExpObj::appInfoList_),
                                       vynarchive::string("deviceId", &VynExpObj::deviceId_),
                                       vynarchive::string("userId", &VynExpObj::userId_),
                                       vynarchive::string("expUid", &VynExpObj::expUid_),
                                       vynarchive::objectArray("attachmentList", &VynExpObj::attachmentList_),
                                       vynarchive::stringMap("valueMap", &VynExpObj::valueMap_),
                                       vynarchive::dictionary("userMap", &VynExpObj::userMap_),
                                       vynarchive::object("sessionInfo", &VynExpObj::sessionInfo_),
                                       vynarchive::string("_gatewayIp", &VynExpObj::gatewayIp_),
                                   }};
  return cls;
}

pal::Ref<VynExpObj> VynExpObj::make() {
  auto record = std::make_shared<VynExpObj>();
  // The address is taken once, at creation; a later change in the model does not reach this
  // record.
  record->gatewayIp_ = VynModelBase::getDefualtAnaModel()->gatewayIP();
  return record;
}

void VynExpObj::createPOVModel(vyn::ExceptionUpload& model) const {
  model.cashTime = cashTime_;
  copyIfSet(exceptionType_, model.exceptionType);
  copyIfSet(excepitonAddress_, model.excepitonAddress);
  copyIfSet(threadName_, model.threadName);
  copyIfSet(callStack_, model.callStack);
  copyIfSet(causedBy_, model.causedBy);
  if (attachmentList_) {
    for (const auto& attachment : *attachmentList_) {
      // A null attachment still sends a default entry: three entries with one null send three. The
      // archive differs, as objectArray drops nulls.
      vyn::Attachment wire;
      if (attachment) {
        attachment->createPOVModel(wire);
      }
      model.attachmentList.push_back(std::move(wire));
    }
  }
  if (appInfoList_) {
    for (const auto& image : *appInfoList_) {
      vyn::AppInfo wire;
      if (image) {
        // Images use the full conversion, so their end address and path are sent as "A39" and
        // "A40".
        image->createPOVModel(wire);
      }
      model.appInfoList.push_back(std::move(wire));
    }
  }
  // The texts are assigned one by one because VynAppInfo::createPOVModel would also add "A39" and
  // "A40". An unset text becomes empty here instead of keeping the structure's value.
  if (appInfo_) {
    // The process record sends its five texts only; its end address and path stay local.
    model.appInfo.processName = appInfo_->processName().value_or(std::string());
    model.appInfo.cpuArchVersion = appInfo_->cpuArchVersion().value_or(std::string());
    model.appInfo.processUUID = appInfo_->processUUID().value_or(std::string());
    model.appInfo.processBaseAddr = appInfo_->processBaseAddr().value_or(std::string());
    model.appInfo.version = appInfo_->version().value_or(std::string());
  }
  if (sessionInfo_) {
    sessionInfo_->createPOVModel(model.sessionInfo);
  }
  model.dcount = dcount();
  copyIfSet(crashType_, model.crashType);
  copyIfSet(userId_, model.userId);
  copyIfSet(deviceId_, model.deviceId);
  copyIfSet(expUid_, model.expUid);
  if (valueMap_) {
    for (const auto& [key, value] : *valueMap_) {
      // On an equal key the record's value replaces the one in the structure; other entries there
      // remain.
      model.valueMap.insert_or_assign(key, value);
    }
  }
  if (allStacks_) {
    for (const auto& [key, value] : *allStacks_) {
      model.allStacks.insert_or_assign(key, value);
    }
  }
  if (userMap_) {
    for (const auto& [key, value] : *userMap_) {
      // With {"a": "x", "n": 5} only "a" is sent; the number remains in userMap_, which is
      // archived unfiltered.
      if (const auto* text = value.asString()) {
        model.userMap.insert_or_assign(key, *text);
      }
    }
  }
  copyIfSet(gatewayIp_, model.gatewayIp);
}
