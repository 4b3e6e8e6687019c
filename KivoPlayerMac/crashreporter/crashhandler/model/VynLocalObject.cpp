/*
 * Turns a local record into archive bytes and back, leaving the field work to VynBundleUtil.
 * encodeData and setEncodeData add the error handling and keep encLen_ at the size of the bytes
 * last written or read. Failures surface differently: encoding throws, decoding logs and returns
 * false.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

#include <stdexcept>

#include "KivoPlayerMac/crashreporter/common/VynBundleUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"
#include "pal/foundation/StringUtils.h"

const VynArchiveClass& VynLocalObject::localObjectClass() {
  // The null parent ends the chain that the record classes start by passing &localObjectClass() to
  // their own tables.
  static const VynArchiveClass cls{kArchiveClassName,
                                   nullptr,
                                   {
                                       vynarchive::integer("md5", &VynLocalObject::md5_),
                                       vynarchive::integer("time", &VynLocalObject::time_),
                                       vynarchive::integer("dcount", &VynLocalObject::dcount_),
                                       vynarchive::integer("encLen", &VynLocalObject::encLen_),
                                   }};
  return cls;
}

void VynLocalObject::encodeWithCoder(pal::KeyedArchiver& coder) const {
  VynBundleUtil::encodeWithCoder(coder, *this);
}

void VynLocalObject::initWithCoder(pal::KeyedUnarchiver& coder) {
  VynBundleUtil::initWithCoder(coder, *this);
}

pal::Bytes VynLocalObject::encodeData() {
  pal::KeyedArchiver archiver;
  VynBundleUtil::encodeWithCoder(archiver, *this);
  pal::Ref<pal::Error> error;
  auto data = archiver.encodedData(&error);
  if (!data) {
    throw std::runtime_error("cannot archive " + className() + ": " +
                             (error ? error->localizedDescription() : std::string("unknown error")));
  }
  // The size is known only after encoding, so the bytes themselves cannot contain it; they were
  // made with the earlier encLen_.
  encLen_ = static_cast<std::int64_t>(data->size());
  return std::move(*data);
}

bool VynLocalObject::setEncodeData(const pal::Bytes& data) {
  if (data.empty()) {
    VynLog::warn(pal::format("data is nil, can not instance %s", className().c_str()));
    return false;
  }
  encLen_ = static_cast<std::int64_t>(data.size());
  pal::Ref<pal::Error> error;
  auto unarchiver = pal::KeyedUnarchiver::forReadingFromData(data, &error);
  if (unarchiver) {
    initWithCoder(*unarchiver);
    // Decoding errors are collected in the unarchiver, so they must be fetched after the fields
    // are read. On failure some fields may already be changed.
    error = unarchiver->error();
  }
  // Set a second time because encLen is itself an archived field: decoding 500 bytes can replace
  // the 500 set above with an older stored number.
  encLen_ = static_cast<std::int64_t>(data.size());
  if (error || !unarchiver) {
    const std::string reason = error ? error->localizedDescription() : std::string("no unarchiver");
    VynLog::error(pal::format("got %s: %s in VynPersistObject setEncodeData for %s",
                              error ? error->domain().c_str() : "NSInvalidArchiveOperationException",
                              reason.c_str(), className().c_str()));
    return false;
  }
  return true;
}
