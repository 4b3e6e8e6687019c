#pragma once
// VynLocalObject: the base of every record the crash reporter keeps on disk. It carries four bookkeeping
// variables and turns the record into a keyed archive (its variables by name at the top level) and back.

#include <cstdint>

#include "KivoPlayerMac/crashreporter/common/model/VynArchivable.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynProperty.h"
#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"

class VynLocalObject : public pal::Object, public pal::Coding, public VynArchivable {
 public:
  static constexpr const char* kArchiveClassName = "VynLocalObject";

  // md5, time, dcount, encLen.
  static const VynArchiveClass& localObjectClass();
  const VynArchiveClass& archiveClass() const override { return localObjectClass(); }

  // Writes the variables through the coder of VynBundleUtil.
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  // Restores the variables from the coder's current record; the class's own defaults are not applied.
  void initWithCoder(pal::KeyedUnarchiver& coder);

  // The record's archive; encLen becomes its length. A value that cannot be archived raises
  // std::runtime_error.
  pal::Bytes encodeData();
  // Restores the record; NO for empty bytes (nothing changes), and NO for bytes that are not such an
  // archive or that hold classes other than the record's own (encLen then holds their length, variables
  // restored before the fault keep their new values).
  bool setEncodeData(const pal::Bytes& data);

  std::string className() const override { return archiveClass().name; }

  VYN_PROPERTY(std::int64_t, md5, setMd5) = 0;
  VYN_PROPERTY(std::int64_t, time, setTime) = 0;
  VYN_PROPERTY(std::int32_t, dcount, setDcount) = 0;
  VYN_PROPERTY(std::int64_t, encLen, setEncLen) = 0;
};
