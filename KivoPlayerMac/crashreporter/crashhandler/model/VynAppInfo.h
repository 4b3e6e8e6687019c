#pragma once
// VynAppInfo: a process or loaded-image record of a crash record.

#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/crashhandler/model/ExceptionUploadStructs.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

class VynAppInfo : public VynLocalObject {
 public:
  static constexpr const char* kArchiveClassName = "VynAppInfo";
  static const VynArchiveClass& appInfoClass();
  const VynArchiveClass& archiveClass() const override { return appInfoClass(); }

  // Tags 0 to 4 from the set texts; "A39" and "A40" in tag 5 when the end address and path are set.
  void createPOVModel(vyn::AppInfo& model) const;
  // "<base> <name> <arch> <<uuid>> <version>".
  std::string description() const override;

  VYN_PROPERTY(std::optional<std::string>, processName, setProcessName);
  VYN_PROPERTY(std::optional<std::string>, cpuArchVersion, setCpuArchVersion);
  VYN_PROPERTY(std::optional<std::string>, processUUID, setProcessUUID);
  VYN_PROPERTY(std::optional<std::string>, processBaseAddr, setProcessBaseAddr);
  VYN_PROPERTY(std::optional<std::string>, version, setVersion);
  VYN_PROPERTY(std::optional<std::string>, endAddress, setEndAddress);
  VYN_PROPERTY(std::optional<std::string>, path, setPath);
};
