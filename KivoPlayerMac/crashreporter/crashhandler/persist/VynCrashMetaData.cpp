/*
 * Turns one index entry into keyed-archive bytes and back. Both directions pass the object to
 * VynBundleUtil; the table built in metaClass, which archiveClass hands out, pairs each archive
 * key with a member. Encoding answers bytes, while decoding fills the object it is called on and
 * reports failure through its result.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashMetaData.h"

#include "KivoPlayerMac/crashreporter/common/VynBundleUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/StringUtils.h"

// The table is built on the first call and shared by all instances. Its key strings belong to the
// stored format, so a renamed key would no longer match existing archives.
const VynArchiveClass& VynCrashMetaData::metaClass() {
  static const VynArchiveClass cls{kArchiveClassName,
                                   nullptr,
                                   {
                                       vynarchive::string("md5", &VynCrashMetaData::md5_),
                                       vynarchive::string("file", &VynCrashMetaData::file_),
                                       vynarchive::integer("time", &VynCrashMetaData::time_),
                                       vynarchive::boolean("hasNew", &VynCrashMetaData::hasNew_),
                                       vynarchive::boolean("uplaoded", &VynCrashMetaData::uplaoded_),
                                   }};
  return cls;
}

std::optional<pal::Bytes> VynCrashMetaData::encodeData() const {
  pal::KeyedArchiver archiver;
  VynBundleUtil::encodeWithCoder(archiver, *this);
  return archiver.encodedData();
}

// Decoding writes straight into this object, so after a false result its fields should not be
// relied on.
bool VynCrashMetaData::setEncodeData(const pal::Bytes& data) {
  if (data.empty()) {
    VynLog::warn(pal::format("data is nil, can not instance %s", kArchiveClassName));
    return false;
  }
  pal::Ref<pal::Error> error;
  auto unarchiver = pal::KeyedUnarchiver::forReadingFromData(data, &error);
  if (unarchiver) {
    VynBundleUtil::initWithCoder(*unarchiver, *this);
    // Creating the unarchiver can succeed and reading a field still fail, so the error is fetched
    // again after decoding.
    error = unarchiver->error();
  }
  if (error || !unarchiver) {
    VynLog::error(pal::format("got %s in VynCrashMetaData setEncodeData for %s",
                              error ? error->domain().c_str() : "NSInvalidArchiveOperationException",
                              error ? error->localizedDescription().c_str() : "no unarchiver"));
    return false;
  }
  return true;
}
