#pragma once
// MZRPluginController: hands a bundle to the plug-in kit's extension loader and keeps the extension
// managers it answers, for as long as the controller lives.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/Object.h"

class MZRPluginController : public pal::Object {
 public:
  // Loads the extensions of the bundle (of the main bundle when none is given).
  explicit MZRPluginController(pal::Ref<pal::Bundle> bundle = nullptr);
  // The controller for <main bundle>/frameworks/<name> (the main bundle when no name is given); nullptr when
  // no bundle is there or the name could leave that folder.
  static pal::Ref<MZRPluginController> initWithFrameworkName(const std::optional<std::string_view>& name);

  // False for no bundle; otherwise keeps what the loader answers for the bundle.
  bool loadPluginWithBundle(const pal::Ref<pal::Bundle>& bundle);

  const std::vector<pal::Ref<pal::Object>>& extensionManagers() const { return extensionManagers_; }
  void setExtensionManagers(std::vector<pal::Ref<pal::Object>> managers) {
    extensionManagers_ = std::move(managers);
  }

  std::string className() const override { return "MZRPluginController"; }
  std::string description() const override;

 private:
  std::vector<pal::Ref<pal::Object>> extensionManagers_;
};
