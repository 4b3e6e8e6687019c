/*
 * Keeps an attachment's type, file name and bytes, with a table for archiving and a conversion for
 * upload.
 */
#pragma once
// VynExpAttachment: an attachment of a crash record (the crash log, the merged crash times).

#include <cstdint>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/crashhandler/model/ExceptionUploadStructs.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

class VynExpAttachment : public VynLocalObject {
 public:
  static constexpr const char* kArchiveClassName = "VynExpAttachment";
  static const VynArchiveClass& attachmentClass();
  const VynArchiveClass& archiveClass() const override { return attachmentClass(); }

  void createPOVModel(vyn::Attachment& model) const;

  // Eight bits wide like the type in vyn::Attachment, so the range is -128 to 127; widening it
  // here would narrow the value on upload.
  VYN_PROPERTY(std::int8_t, type, setType) = 0;
  VYN_PROPERTY(std::optional<std::string>, fileName, setFileName);
  VYN_PROPERTY(std::optional<pal::Bytes>, data, setData);
};
