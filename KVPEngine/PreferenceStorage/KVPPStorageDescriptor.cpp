/*
 * Turns a space's name, level and defaults flag into the one string that tells spaces apart, and
 * carries the three through the keyed archive.
 */
#include "KVPEngine/PreferenceStorage/KVPPStorageDescriptor.h"

#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/StringUtils.h"

pal::Ref<KVPPStorageDescriptor> KVPPStorageDescriptor::descriptorWithSpaceName(std::string spaceName,
                                                                               std::int64_t storageLevel,
                                                                               bool ignoreDefaultValue) {
  return std::make_shared<KVPPStorageDescriptor>(std::move(spaceName), storageLevel, ignoreDefaultValue);
}

KVPPStorageDescriptor::KVPPStorageDescriptor(std::string spaceName,
                                             std::int64_t storageLevel,
                                             bool ignoreDefaultValue)
    : spaceName_(std::move(spaceName)),
      storageLevel_(storageLevel),
      ignoreDefaultValue_(ignoreDefaultValue) {}

// An independent object: setIgnoreDefaultValue on the original leaves the copy alone, which
// scheduleSave relies on for its snapshots.
pal::Ref<KVPPStorageDescriptor> KVPPStorageDescriptor::copy() const {
  return descriptorWithSpaceName(spaceName_, storageLevel_, ignoreDefaultValue_);
}

std::string KVPPStorageDescriptor::description() const {
  // The name "main" at level 0 with the flag set gives "main_00_1". Files are looked up by this
  // text, so another format would no longer find the existing ones.
  return pal::format("%s_%02lld_%d", spaceName_.c_str(), static_cast<long long>(storageLevel_),
                     ignoreDefaultValue_ ? 1 : 0);
}

void KVPPStorageDescriptor::encodeWithCoder(pal::KeyedArchiver& coder) const {
  coder.encodeString(spaceName_, "spaceName");
  coder.encodeInt64(storageLevel_, "storageLevel");
  coder.encodeBool(ignoreDefaultValue_, "ignoreDefaultValue");
}

pal::Ref<KVPPStorageDescriptor> KVPPStorageDescriptor::initWithCoder(pal::KeyedUnarchiver& coder) {
  // A missing name is read as empty. The manager puts its own descriptor in place of this one
  // after loading.
  return descriptorWithSpaceName(coder.decodeString("spaceName").value_or(""),
                                 coder.decodeInt64("storageLevel"), coder.decodeBool("ignoreDefaultValue"));
}
