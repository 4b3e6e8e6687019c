#pragma once
// VynExpObj: one crash (or stall) record, kept on disk as an archived record and sent as a
// vyn::ExceptionUpload in the body of command 630.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/model/ExceptionUploadStructs.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynAppInfo.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynAppSession.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpAttachment.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

class VynExpObj : public VynLocalObject {
 public:
  static constexpr const char* kArchiveClassName = "VynExpObj";
  static const VynArchiveClass& expObjClass();
  const VynArchiveClass& archiveClass() const override { return expObjClass(); }

  // A new record whose gateway IP is the environment model's (a restored record gets only what was stored).
  static pal::Ref<VynExpObj> make();

  // Fills the structure (already holding its defaults) from the fields that are set; the identity digest,
  // the record's bookkeeping and the end address and path of its own process record stay local.
  void createPOVModel(vyn::ExceptionUpload& model) const;

  VYN_PROPERTY(std::optional<std::string>, crashType, setCrashType);
  VYN_PROPERTY(std::int64_t, cashTime, setCashTime) = 0;
  VYN_PROPERTY(std::optional<std::string>, exceptionType, setExceptionType);
  VYN_PROPERTY(std::optional<std::string>, excepitonAddress, setExcepitonAddress);
  VYN_PROPERTY(std::optional<std::string>, callStack, setCallStack);
  VYN_PROPERTY(std::optional<std::string>, causedBy, setCausedBy);
  VYN_PROPERTY(std::optional<std::string>, threadName, setThreadName);
  VYN_PROPERTY(std::optional<std::string>, hash, setHash);
  VYN_PROPERTY(VynStringMap, allStacks, setAllStacks);
  VYN_PROPERTY(pal::Ref<VynAppInfo>, appInfo, setAppInfo);
  VYN_PROPERTY(std::optional<std::vector<pal::Ref<VynAppInfo>>>, appInfoList, setAppInfoList);
  VYN_PROPERTY(std::optional<std::string>, deviceId, setDeviceId);
  VYN_PROPERTY(std::optional<std::string>, userId, setUserId);
  VYN_PROPERTY(std::optional<std::string>, expUid, setExpUid);
  VYN_PROPERTY(std::optional<std::vector<pal::Ref<VynExpAttachment>>>, attachmentList, setAttachmentList);
  VYN_PROPERTY(VynStringMap, valueMap, setValueMap);
  // Any values; only text-to-text entries are sent.
  VYN_PROPERTY(std::optional<pal::Dictionary>, userMap, setUserMap);
  VYN_PROPERTY(pal::Ref<VynAppSession>, sessionInfo, setSessionInfo);
  VYN_PROPERTY(std::optional<std::string>, gatewayIp, setGatewayIp);
};
