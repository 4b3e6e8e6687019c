/*
 * Holds the session id and events as optionals, so unset differs from empty, with one table for
 * archiving and one conversion for upload.
 */
#pragma once
// VynAppSession: the session id and event list of a crash record.

#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/model/ExceptionUploadStructs.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

class VynAppSession : public VynLocalObject {
 public:
  static constexpr const char* kArchiveClassName = "VynAppSession";
  static const VynArchiveClass& appSessionClass();
  const VynArchiveClass& archiveClass() const override { return appSessionClass(); }

  // Unset fields leave the structure as it was; events are added behind existing ones.
  void createPOVModel(vyn::AppSession& model) const;

  VYN_PROPERTY(std::optional<std::string>, sessionId, setSessionId);
  VYN_PROPERTY(std::optional<std::vector<std::string>>, events, setEvents);
};
