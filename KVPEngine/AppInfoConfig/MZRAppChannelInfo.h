#pragma once
// MZRAppChannelInfo: the distribution channel, read from the main bundle's Info.plist dictionary
// "AppChannel" ("AppChannelType", "AppChannelID", "AppChannelName") each time one is made.

#include <cstdint>
#include <optional>
#include <string>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/Object.h"

class MZRAppChannelInfo : public pal::Object {
 public:
  // Read afresh from the main bundle.
  static pal::Ref<MZRAppChannelInfo> appChannelInfo();
  // Read from the given information dictionary. Missing entries give 0, 0 and no name; numbers may also be
  // given as numeric text.
  explicit MZRAppChannelInfo(const pal::Dictionary& infoDictionary);

  std::int64_t appChannelType() const { return appChannelType_; }
  std::int64_t appChannelID() const { return appChannelID_; }
  const std::optional<std::string>& appChannelName() const { return appChannelName_; }

  std::string className() const override { return "MZRAppChannelInfo"; }
  pal::Value valueForKey(std::string_view key) const override;

 private:
  std::int64_t appChannelType_ = 0;
  std::int64_t appChannelID_ = 0;
  std::optional<std::string> appChannelName_;
};
