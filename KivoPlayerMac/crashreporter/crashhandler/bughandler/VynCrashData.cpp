/*
 * Collects the context that goes with a crash: session events, user key-value pairs, scene values
 * and notes on the last exception. Each of these groups has its own mutex, so work on one does not
 * hold up another, and readers receive copies. Text from callers is checked before the lock is
 * taken, and unsuitable input is dropped, in some cases with a warning. The try readers give up at
 * once when the lock is held, for callers that must not wait.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"

#include <algorithm>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Also true for an empty text, as no character fails the test.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  });
}

void warnOutOfLength(const std::string& key, const std::string& value) {
  VynLog::warn(pal::format("string out of limit length for [%s: %s]", key.c_str(), value.c_str()));
}

}  // namespace

const std::shared_ptr<VynCrashData>& VynCrashData::expData() {
  static const std::shared_ptr<VynCrashData> record = std::make_shared<VynCrashData>();
  return record;
}

// Counts UTF-16 units in UTF-8 text, so the limits apply to characters and not to bytes.
// Continuation bytes (binary 10xxxxxx) are skipped: C3 A9 counts 1, while the four bytes F0 9F 98
// 80 count 2, one for the lead byte and one more for the second unit.
std::size_t VynCrashData::characterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) {
      ++count;
    }
    if (c >= 0xF0) {
      ++count;  // a character outside the basic plane takes two units
    }
  }
  return count;
}

void VynCrashData::appendSessionEvent(const std::optional<std::string>& event) {
  if (!event || isBlank(*event)) {
    return;
  }
  std::size_t length = characterCount(*event);
  if (length < 1 || length > kMaxSessionEventLength) {
    return;
  }
  std::lock_guard lock(eventsMutex_);
  // A full queue loses its oldest event, so the latest ones are kept in order of arrival.
  if (sessionEvents_.size() >= kMaxSessionEvents) {
    sessionEvents_.pop_front();
  }
  sessionEvents_.push_back(*event);
}

void VynCrashData::addUserMapData(const std::optional<std::string>& key,
                                  const std::optional<std::string>& value) {
  if (!key || !value) {
    return;
  }
  if (characterCount(*key) > kMaxKeyLength || characterCount(*value) > kMaxValueLength) {
    warnOutOfLength(*key, *value);
    return;
  }
  std::unique_lock lock(userMapsMutex_);
  // The size is tested before the key is looked up, so a full map also refuses a new value for a
  // key it already holds. The count is copied and the lock released before logging, so other
  // threads do not wait for the log.
  if (userMaps_.size() >= kMaxUserMapEntries) {
    std::size_t count = userMaps_.size();
    lock.unlock();
    VynLog::warn(pal::format("key-value data size[%zu] out of limit count [20]", count));
    return;
  }
  userMaps_[*key] = *value;
}

std::vector<std::string> VynCrashData::sessionEvents() const {
  std::lock_guard lock(eventsMutex_);
  return {sessionEvents_.begin(), sessionEvents_.end()};
}

std::map<std::string, std::string> VynCrashData::userMaps() const {
  std::lock_guard lock(userMapsMutex_);
  return userMaps_;
}

std::optional<std::vector<std::string>> VynCrashData::trySessionEvents() const {
  std::unique_lock lock(eventsMutex_, std::try_to_lock);
  // Nothing means that the lock was busy; an empty list means that there were no events.
  if (!lock.owns_lock()) {
    return std::nullopt;
  }
  return std::vector<std::string>(sessionEvents_.begin(), sessionEvents_.end());
}

std::optional<std::map<std::string, std::string>> VynCrashData::tryUserMaps() const {
  std::unique_lock lock(userMapsMutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    return std::nullopt;
  }
  return userMaps_;
}

void VynCrashData::setScene(unsigned long scene) {
  std::lock_guard lock(sceneMutex_);
  // All scene values share one map and are told apart by key: "C01" and "C02" for the two scene
  // numbers, "C03_" and "C04_" as prefixes for named values.
  sceneData_["C01"] = std::to_string(scene);
}

unsigned long VynCrashData::currentScene() const {
  std::lock_guard lock(sceneMutex_);
  auto found = sceneData_.find("C01");
  // Zero stands both for a scene set to 0 and for no scene at all.
  return found == sceneData_.end() ? 0 : static_cast<unsigned long>(pal::integerValue(found->second));
}

// Accepts ASCII letters and digits only, so "level2" passes while "level_2" and an empty key do
// not.
bool VynCrashData::isSceneKey(const std::string& key) const {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

void VynCrashData::addSceneValue(const std::optional<std::string>& value,
                                 const std::optional<std::string>& key) {
  if (!value || !key) {
    return;
  }
  if (characterCount(*key) > kMaxKeyLength || characterCount(*value) > kMaxValueLength) {
    warnOutOfLength(*key, *value);
    return;
  }
  if (!isSceneKey(*key)) {
    return;
  }
  std::unique_lock lock(sceneMutex_);
  // The whole map is counted, not just the "C03_" entries: with "C01" and "C02" set, two fewer
  // places remain here.
  if (sceneData_.size() >= kMaxSceneEntries) {
    std::size_t count = sceneData_.size();
    lock.unlock();
    VynLog::warn(pal::format("scene key-value data size[%zu] out of limit count [15]", count));
    return;
  }
  sceneData_["C03_" + *key] = *value;
}

void VynCrashData::setSdkScene(unsigned long scene) {
  std::lock_guard lock(sceneMutex_);
  sceneData_["C02"] = std::to_string(scene);
}

void VynCrashData::addSdkSceneValue(const std::optional<std::string>& value,
                                    const std::optional<std::string>& key) {
  if (!value || !key || !isSceneKey(*key)) {
    return;
  }
  std::lock_guard lock(sceneMutex_);
  // Length and count are not checked on this path, but the entry takes up a place in the count
  // that addSceneValue tests.
  sceneData_["C04_" + *key] = *value;
}

std::optional<std::string> VynCrashData::sceneValueForKey(const std::string& key) const {
  std::lock_guard lock(sceneMutex_);
  // Expects the key as stored, prefix included: a value added through addSceneValue under "level"
  // is found as "C03_level". removeSceneValueForKey needs the same form.
  auto found = sceneData_.find(key);
  if (found == sceneData_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void VynCrashData::removeSceneValueForKey(const std::string& key) {
  std::lock_guard lock(sceneMutex_);
  sceneData_.erase(key);
}

void VynCrashData::removeAllSceneValues() {
  std::lock_guard lock(sceneMutex_);
  sceneData_.clear();
}

std::map<std::string, std::string> VynCrashData::allSceneValues() const {
  std::lock_guard lock(sceneMutex_);
  return sceneData_;
}

void VynCrashData::addLastExceptionInfo(const std::string& text) {
  // Once crashOnceMore is set, the text gathered so far stays as it is.
  if (text.empty() || crashOnceMore) {
    return;
  }
  std::lock_guard lock(lastExceptionMutex_);
  lastExceptionInfo_ += text + "\n";
}

std::string VynCrashData::lastExceptionInfo() const {
  std::lock_guard lock(lastExceptionMutex_);
  return lastExceptionInfo_;
}

std::string VynCrashData::crashStack() const {
  // The order decides which stack is reported: the symbols of a customized exception come first,
  // then ocThreadInfo, then crashThreadInfo. The fixed text is returned when none of them is
  // there.
  if (exp && exp->customized) {
    return pal::join(exp->callStackSymbols, "\n");
  }
  if (ocThreadInfo) {
    return ocThreadInfo->getCurrThreadStackLines();
  }
  if (crashThreadInfo) {
    return crashThreadInfo->getCurrThreadStackLines();
  }
  return "empty stack";
}

bool VynCrashData::needCheckFirstLineOcMsg() const {
  // The empty check must come first, because front() on an empty list is undefined.
  if (!crashThreadInfo || crashThreadInfo->threadStacks.empty()) {
    return false;
  }
  const VynCrashAddrInfo& first = crashThreadInfo->threadStacks.front();
  return first.index == 0 && (pal::hasPrefix(first.moduleName.value_or(""), "libobjc.") ||
                              pal::hasPrefix(first.lineStr.value_or(""), "objc_msgSend"));
}

void VynCrashData::copySceneData(const VynCrashData& other) {
  // The other record's values are copied before this record's lock is taken, so the two locks are
  // not held together. Two records copying from each other cannot deadlock, and copying a record
  // onto itself does not lock its mutex twice.
  std::map<std::string, std::string> copy = other.allSceneValues();
  std::lock_guard lock(sceneMutex_);
  sceneData_ = std::move(copy);
}
