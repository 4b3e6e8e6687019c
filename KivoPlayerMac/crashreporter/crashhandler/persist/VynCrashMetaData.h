#pragma once
// VynCrashMetaData: one entry of the crash store's index: which file holds a stored crash record, when it
// was first stored, and whether it has been reported and holds occurrences not yet reported.

#include <cstdint>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/VynArchivable.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynProperty.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class VynCrashMetaData : public pal::Object, public VynArchivable {
 public:
  static constexpr const char* kArchiveClassName = "VynCrashMetaData";
  static const VynArchiveClass& metaClass();
  const VynArchiveClass& archiveClass() const override { return metaClass(); }

  // The archived form of the fields (each under its own name); nothing when it cannot be archived.
  std::optional<pal::Bytes> encodeData() const;
  // Fills the fields from such an archive; NO (with a log line) for absent, empty or undecodable data.
  bool setEncodeData(const pal::Bytes& data);

  std::string className() const override { return kArchiveClassName; }

  // The record's identity hash, also the index key.
  VYN_PROPERTY(std::optional<std::string>, md5, setMd5);
  // The record's file name inside the store's folder.
  VYN_PROPERTY(std::optional<std::string>, file, setFile);
  VYN_PROPERTY(std::int64_t, time, setTime) = 0;
  VYN_PROPERTY(bool, hasNew, setHasNew) = false;
  // Reported at least once (the name is the one stored in existing archives).
  VYN_PROPERTY(bool, uplaoded, setUplaoded) = false;
};
