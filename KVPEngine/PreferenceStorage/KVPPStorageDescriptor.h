#pragma once
// KVPPStorageDescriptor: names a storage space: its name, whether it is saved to a file (level 0) or kept in
// memory (level 1), and whether it ignores the defaults space. Its description "<name>_<level, 2
// digits>_<0|1>" is both the space's cache key and its file name.

#include <cstdint>
#include <string>

#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"

class KVPPStorageDescriptor : public pal::Object, public pal::Coding {
 public:
  static constexpr std::int64_t kPersistentLevel = 0;
  static constexpr std::int64_t kMemoryLevel = 1;

  static pal::Ref<KVPPStorageDescriptor> descriptorWithSpaceName(std::string spaceName,
                                                                 std::int64_t storageLevel,
                                                                 bool ignoreDefaultValue = false);
  KVPPStorageDescriptor(std::string spaceName, std::int64_t storageLevel, bool ignoreDefaultValue = false);

  const std::string& spaceName() const { return spaceName_; }
  std::int64_t storageLevel() const { return storageLevel_; }
  bool ignoreDefaultValue() const { return ignoreDefaultValue_; }
  void setIgnoreDefaultValue(bool ignore) { ignoreDefaultValue_ = ignore; }

  pal::Ref<KVPPStorageDescriptor> copy() const;

  std::string className() const override { return "KVPPStorageDescriptor"; }
  std::string description() const override;
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<KVPPStorageDescriptor> initWithCoder(pal::KeyedUnarchiver& coder);

 private:
  std::string spaceName_;
  std::int64_t storageLevel_;
  bool ignoreDefaultValue_;
};
