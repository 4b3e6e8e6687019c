#pragma once
// The wire structures of the exception upload (command 630): vyn::ExceptionUploadPackage holding
// vyn::ExceptionUpload records with their vyn::AppInfo, vyn::AppSession and vyn::Attachment parts. Every
// field is written every time, in tag order, with its default when the record has nothing for it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"

namespace vyn {

struct AppInfo : analyticskel::ZweStructBase {
  std::string processName;
  std::string cpuArchVersion;
  std::string processUUID;
  std::string processBaseAddr;
  std::string version;
  // "A39" end address, "A40" path.
  std::map<std::string, std::string> valueMap;
  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

struct AppSession : analyticskel::ZweStructBase {
  std::string sessionId;
  std::vector<std::string> events;
  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

struct Attachment : analyticskel::ZweStructBase {
  std::int8_t type = 0;
  std::string fileName;
  std::vector<std::uint8_t> data;
  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

struct ExceptionUpload : analyticskel::ZweStructBase {
  std::string crashType;
  std::int64_t cashTime = 0;
  std::string exceptionType;
  std::string causedBy;
  std::string excepitonAddress;
  std::string threadName;
  std::string callStack;
  std::map<std::string, std::string> allStacks;
  std::string expUid;
  AppSession sessionInfo;
  std::int32_t dcount = 0;
  std::string userId;
  std::string deviceId;
  AppInfo appInfo;
  std::vector<AppInfo> appInfoList;
  std::vector<AppInfo> reservedAppInfoList;  // tag 15, always empty
  std::vector<Attachment> attachmentList;
  std::map<std::string, std::string> valueMap;
  std::map<std::string, std::string> userMap;
  std::string gatewayIp;
  bool reserved = true;  // tag 20, always true
  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

struct ExceptionUploadPackage : analyticskel::ZweStructBase {
  std::vector<ExceptionUpload> list;
  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

}  // namespace vyn
