/*
 * Loads the extension managers of one bundle, either the main bundle or a named private framework,
 * and keeps them for the controller's lifetime. The factory settles the name and bundle first, and
 * the constructor then does the loading.
 */
#include "KVPEngine/PluginControl/MZRPluginController.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "outside/pluginkit/MZRExtensionLoader.h"
#include "pal/foundation/FileUtils.h"

MZRPluginController::MZRPluginController(pal::Ref<pal::Bundle> bundle) {
  loadPluginWithBundle(bundle ? bundle : pal::Bundle::mainBundle());
}

pal::Ref<MZRPluginController> MZRPluginController::initWithFrameworkName(
    const std::optional<std::string_view>& name) {
  auto main = pal::Bundle::mainBundle();
  if (!name) {
    return std::make_shared<MZRPluginController>(main);
  }
  // The name must be a single path component, so that the path stays inside the private frameworks
  // directory. "../Other" is refused, and so is "a..b".
  if (name->empty() || name->find('/') != std::string_view::npos ||
      name->find("..") != std::string_view::npos) {
    return nullptr;
  }
  auto bundle =
      main ? pal::Bundle::bundleWithPath(main->privateFrameworksPath() / std::string(*name)) : nullptr;
  if (!bundle) {
    return nullptr;
  }
  return std::make_shared<MZRPluginController>(bundle);
}

bool MZRPluginController::loadPluginWithBundle(const pal::Ref<pal::Bundle>& bundle) {
  if (!bundle) {
    return false;
  }
  pal::Ref<pal::Error> error;
  auto managers = MZRExtensionLoader::loadExtensionsForBundle(bundle, &error);
  if (error) {
    MZR_LOG_ERROR("Extensions of " + bundle->bundlePath().string() + " not loaded: " + error->description());
  }
  // Replaces the whole list, also after an error, with whatever the loader returned. True
  // therefore means that there was a bundle, not that its extensions loaded.
  extensionManagers_.assign(managers.begin(), managers.end());
  return true;
}

std::string MZRPluginController::description() const {
  pal::Array managers;
  for (const auto& manager : extensionManagers_) {
    managers.emplace_back(manager);
  }
  return pal::Object::description() + "<ExtensionManagers: " + pal::Value(managers).description() + ">";
}
