/*
 * Maps a process or image record to its archive table and to the upload structure. The table ties
 * each stored key to a member, while createPOVModel copies the set texts over whatever the
 * structure already holds.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynAppInfo.h"

#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"
#include "pal/foundation/StringUtils.h"

const VynArchiveClass& VynAppInfo::appInfoClass() {
  static const VynArchiveClass cls{kArchiveClassName,
                                   &localObjectClass(),
                                   {
                                       vynarchive::string("processName", &VynAppInfo::processName_),
                                       vynarchive::string("cpuArchVersion", &VynAppInfo::cpuArchVersion_),
                                       vynarchive::string("processUUID", &VynAppInfo::processUUID_),
                                       vynarchive::string("processBaseAddr", &VynAppInfo::processBaseAddr_),
                                       vynarchive::string("version", &VynAppInfo::version_),
                                       vynarchive::string("endAddress", &VynAppInfo::endAddress_),
                                       vynarchive::string("path", &VynAppInfo::path_),
                                   }};
  return cls;
}

void VynAppInfo::createPOVModel(vyn::AppInfo& model) const {
  // The fallback is the structure's own text, so an unset field changes nothing, but a set empty
  // text does overwrite.
  model.processName = processName_.value_or(model.processName);
  model.cpuArchVersion = cpuArchVersion_.value_or(model.cpuArchVersion);
  model.processUUID = processUUID_.value_or(model.processUUID);
  model.processBaseAddr = processBaseAddr_.value_or(model.processBaseAddr);
  model.version = version_.value_or(model.version);
  // The end address and path have no tag of their own and travel in the value map; an unset one
  // adds no key.
  if (endAddress_) {
    model.valueMap.insert_or_assign("A39", *endAddress_);
  }
  if (path_) {
    model.valueMap.insert_or_assign("A40", *path_);
  }
}

std::string VynAppInfo::description() const {
  // The temporary strings live until the whole return expression is done, so the c_str() pointers
  // stay valid during formatting.
  return pal::format("%s %s %s <%s> %s", processBaseAddr_.value_or("(null)").c_str(),
                     processName_.value_or("(null)").c_str(), cpuArchVersion_.value_or("(null)").c_str(),
                     processUUID_.value_or("(null)").c_str(), version_.value_or("(null)").c_str());
}
