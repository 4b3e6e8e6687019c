#pragma once
// VynBundleSettings: crash-reporter settings read from a bundle's information dictionary (the main
// bundle's resources/Info.plist in the application).

#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "pal/foundation/Bundle.h"

class VynBundleSettings : public VynSettings {
 public:
  explicit VynBundleSettings(pal::Ref<pal::Bundle> bundle) : bundle_(std::move(bundle)) {}

  // The text under the key; nothing when the bundle lacks it or holds something other than a text.
  std::optional<std::string> stringForKey(const std::string& key) const override;

 private:
  pal::Ref<pal::Bundle> bundle_;
};
