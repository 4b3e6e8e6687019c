/*
 * Installs a fixed table of keys and texts as the shared VynSettings for as long as a scope object
 * lives, so code under test reads its settings from the table; a key that is not in it reads as
 * nullopt, not as empty text.
 */
#pragma once
// Crash-reporter settings from a table, installed for the life of the object.

#include <map>
#include <memory>
#include <string>

#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"

namespace crashtest {

class TableSettings : public VynSettings {
 public:
  explicit TableSettings(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> stringForKey(const std::string& key) const override {
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }

 private:
  std::map<std::string, std::string> values_;
};

class SettingsScope {
 public:
  explicit SettingsScope(std::map<std::string, std::string> values) {
    VynSettings::setShared(std::make_shared<TableSettings>(std::move(values)));
  }
  // Clears the shared settings rather than restoring earlier ones, so two scopes must not overlap.
  ~SettingsScope() { VynSettings::setShared(nullptr); }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;
};

}  // namespace crashtest
