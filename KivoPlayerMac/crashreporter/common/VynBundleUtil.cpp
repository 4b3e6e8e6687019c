/*
 * Reads text entries from the main bundle's property list, manages the crash reporter's device id,
 * and archives objects by means of their class tables. Encoding and decoding walk the same tables
 * in the same order and use the field names as keys, so a renamed field no longer finds its stored
 * value. The device id is read and created under one lock shared by all callers.
 */
#include "KivoPlayerMac/crashreporter/common/VynBundleUtil.h"

#include <mutex>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/model/VynArchivable.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/StringUtils.h"

namespace {

// A local static is built on first use, and C++ makes that thread-safe, so the lock works even for
// calls made during static initialization.
std::mutex& openUdidMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::optional<std::string> VynBundleUtil::infoString(const char* key) {
  const pal::Value value = pal::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  // An entry of another type, such as a number, is treated like a missing one and not converted.
  if (const auto* text = value.asString()) {
    return *text;
  }
  return std::nullopt;
}

bool VynBundleUtil::isTheAppStoreEnvironment() {
  return !pal::Bundle::mainBundle()->pathForResource("embedded", "mobileprovision");
}

std::optional<std::string> VynBundleUtil::getBundleId() {
  return infoString("CFBundleIdentifier");
}

std::optional<std::string> VynBundleUtil::getBundleVersion() {
  return infoString("CFBundleVersion");
}

std::optional<std::string> VynBundleUtil::getBundleShortVer() {
  return infoString("CFBundleShortVersionString");
}

std::optional<std::string> VynBundleUtil::getKBTCIBuildUUID() {
  return infoString("com.wexmoor.kbt.uuid");
}

std::optional<std::string> VynBundleUtil::getNorbi(const VynModelBase& model) {
  const auto norbi = model.getStringKey(VynModelBase::kNorbiKey);
  VynLog::info(pal::format("got norbi by local %s", norbi ? norbi->c_str() : "(null)"));
  return norbi;
}

void VynBundleUtil::saveNorbi(const std::optional<std::string>& norbi) {
  if (norbi && !norbi->empty()) {
    VynLog::info(pal::format("do not save norbi: %s", norbi->c_str()));
  } else {
    VynLog::info(pal::format("do not save empty norbi: %s", norbi ? norbi->c_str() : "(null)"));
  }
}

std::optional<std::string> VynBundleUtil::getAnaOpenUdid(VynModelBase& model) {
  // Held from the lookup to the save. Otherwise two threads could both find nothing and create
  // different ids, and the one saved last would contradict the one already handed out. The mutex
  // isn't recursive, so nothing called below may come back here.
  std::lock_guard lock(openUdidMutex());
  if (const auto stored = model.getStringKey(VynModelBase::kOpenUdidKey)) {
    VynLog::info(pal::format("openudid from local %s", stored->c_str()));
    return *stored;
  }
  const std::string created = createOpenUdid();
  VynLog::info(pal::format("Create openudid: %s", created.c_str()));
  // Saved at once: a device id that stayed in memory would change at the next launch.
  model.persistKey(VynModelBase::kOpenUdidKey, created);
  return created;
}

std::string VynBundleUtil::createOpenUdid() {
  return VynDeviceUtil::generateUUID();
}

void VynBundleUtil::encodeWithCoder(pal::KeyedArchiver& coder, const pal::Object& object) {
  const auto* archivable = dynamic_cast<const VynArchivable*>(&object);
  if (archivable == nullptr) {
    return;
  }
  // Follows the superclass pointers until they end, so inherited fields are written after the
  // object's own.
  for (const VynArchiveClass* cls = &archivable->archiveClass(); cls != nullptr; cls = cls->superclass) {
    for (const auto& field : cls->fields) {
      if (field.name.empty()) {
        continue;
      }
      const pal::Value value = field.get(object);
      // A null field leaves no key behind. With a = "x" and b null, only "a" is written, and on
      // reading b keeps the value the object was built with.
      if (!value.isNull()) {
        coder.encodeValue(value, field.name);
      }
    }
  }
}

void VynBundleUtil::initWithCoder(pal::KeyedUnarchiver& coder, pal::Object& object) {
  // The cast is const because it serves to reach the tables; the values are set through the object
  // itself.
  const auto* archivable = dynamic_cast<const VynArchivable*>(&object);
  if (archivable == nullptr) {
    return;
  }
  for (const VynArchiveClass* cls = &archivable->archiveClass(); cls != nullptr; cls = cls->superclass) {
    for (const auto& field : cls->fields) {
      if (field.name.empty() || !coder.containsValueForKey(field.name)) {
        continue;
      }
      // The field's own list of classes is passed along to limit what may be decoded for it.
      const pal::Value value = coder.decodeObjectOfClasses(field.classes, field.name);
      // Fields set before the failure keep their new values, so the object may be half filled.
      // Callers have to check the coder's error before using it.
      if (coder.error()) {
        return;
      }
      if (!value.isNull()) {
        field.set(object, value);
      }
    }
  }
}
