// libFuzzer target over the readers of the files the program keeps: the property-list reader (XML and
// binary: user defaults, the crash index and records, resources) and the keyed-archive reader (playlist
// archive, preference spaces). Every input goes through both; what reads is written back, as the program
// writes what it has read. Readers may refuse input with an error; they must never crash, leak or hang.
//
// The application's classes live above this library, so the archive's class names are registered here with
// one generic record that reads every key those classes write, through the same decoding calls they use.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/PropertyList.h"

namespace {

// Class names that stand in the playlist archive and the preference spaces.
const std::vector<std::string>& archiveClassNames() {
  static const std::vector<std::string> names = {"ZNPPlaylist",
                                                 "ZNPPlayerItem",
                                                 "ZNPMediaItem",
                                                 "KVPLocalFilePlaylistItem",
                                                 "KVPLocalFileMediaItem",
                                                 "ZNPPluginSubtitleItem",
                                                 "ZNPInternalSubtitleItem",
                                                 "KVPLocalSubtitleItem",
                                                 "KVPDoubleLocalSubtitleItem",
                                                 "ZNPAudioTrackItem",
                                                 "KVPFileStorageSpace",
                                                 "KVPPStorageDescriptor"};
  return names;
}

const pal::KeyedUnarchiver::ClassSet& allowedClasses() {
  static const pal::KeyedUnarchiver::ClassSet set(archiveClassNames().begin(), archiveClassNames().end());
  return set;
}

// Keys those classes write: values that may hold objects, then strings, data, numbers and flags.
constexpr const char* kObjectKeys[] = {"playItems",         "mediaItem", "playerAttributes",
                                       "mediaAttributes",   "mediaURL",  "GPSSpaceDescriptorKey",
                                       "GPSSpaceStorageKey"};
constexpr const char* kStringKeys[] = {
    "filePath", "subFilePath", "thumbnailImagePath", "assetIdentifier", "spaceName", "info", "name"};
constexpr const char* kBytesKeys[] = {"bookmark", "subbookmark"};
constexpr const char* kNumberKeys[] = {"storageLevel", "streamIndex", "ignoreDefaultValue"};

class FuzzRecord : public pal::Object, public pal::Coding {
 public:
  explicit FuzzRecord(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

  static pal::Ref<pal::Object> decode(const std::string& name, pal::KeyedUnarchiver& coder) {
    auto record = std::make_shared<FuzzRecord>(name);
    for (const char* key : kObjectKeys) {
      record->values_.emplace_back(key, coder.decodeObjectOfClasses(allowedClasses(), key));
    }
    for (const char* key : kStringKeys) {
      if (auto text = coder.decodeString(key)) {
        record->values_.emplace_back(key, pal::Value(*text));
      }
    }
    for (const char* key : kBytesKeys) {
      if (auto bytes = coder.decodeBytes(key)) {
        record->values_.emplace_back(key, pal::Value(*bytes));
      }
    }
    for (const char* key : kNumberKeys) {
      if (coder.containsValueForKey(key)) {
        record->values_.emplace_back(key,
                                     pal::Value(coder.decodeInt64(key) + (coder.decodeBool(key) ? 1 : 0) +
                                                static_cast<std::int64_t>(coder.decodeDouble(key))));
      }
    }
    return record;
  }

  void encodeWithCoder(pal::KeyedArchiver& coder) const override {
    for (const auto& [key, value] : values_) {
      coder.encodeValue(value, key);
    }
  }

 private:
  std::string name_;
  std::vector<std::pair<std::string, pal::Value>> values_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const std::string& name : archiveClassNames()) {
    pal::Coding::registerClass(
        name, [name](pal::KeyedUnarchiver& coder) { return FuzzRecord::decode(name, coder); }, true);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  if (auto value = pal::PropertyList::read(input)) {
    pal::PropertyList::write(*value, pal::PropertyListFormat::Xml);
    pal::PropertyList::write(*value, pal::PropertyListFormat::Binary);
  }
  if (auto root = pal::KeyedUnarchiver::unarchivedObjectOfClasses(allowedClasses(), input)) {
    pal::KeyedArchiver::archivedData(*root);
  }
  return 0;
}
