#pragma once
// MZRUpgradeServiceResponese: the upgrade service's answer: nine fields taken from the JSON reply, three
// of them converted (updater type and package length to integers, forceUpdate to a boolean).

#include <cstdint>
#include <optional>
#include <string>

#include "pal/foundation/Object.h"

class MZRUpgradeServiceResponese : public pal::Object {
 public:
  // Every field stays empty, 0 or false when the attributes are not a dictionary.
  static pal::Ref<MZRUpgradeServiceResponese> initWithAttributes(const pal::Value& attributes);
  explicit MZRUpgradeServiceResponese(const pal::Value& attributes);

  std::int64_t updaterType() const { return updaterType_; }
  const pal::Value& appVersion() const { return appVersion_; }
  void setAppVersion(pal::Value version) { appVersion_ = std::move(version); }
  const pal::Value& changes() const { return changes_; }
  const pal::Value& packageUrl() const { return packageUrl_; }
  std::int64_t packageLength() const { return packageLength_; }
  const pal::Value& dsaSignature() const { return dsaSignature_; }
  bool forceUpdate() const { return forceUpdate_; }
  const pal::Value& preview() const { return preview_; }
  const pal::Value& changeNote() const { return changeNote_; }

  std::string className() const override { return "MZRUpgradeServiceResponese"; }

 private:
  std::int64_t updaterType_ = 0;
  pal::Value appVersion_;
  pal::Value changes_;
  pal::Value packageUrl_;
  std::int64_t packageLength_ = 0;
  pal::Value dsaSignature_;
  bool forceUpdate_ = false;
  pal::Value preview_;
  pal::Value changeNote_;
};
