/*
 * Turns a bundle's declarations file into managers, checking from the outside in: the bundle, the
 * file, the root's array, then each entry. A missing bundle or file is a normal empty answer
 * without an error, while an unusable file is empty with one. A bad entry costs only itself.
 */
#include "outside/pluginkit/MZRExtensionLoader.h"

#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/PropertyList.h"

std::vector<pal::Ref<MZRExtensionManager>> MZRExtensionLoader::loadExtensionsForBundle(
    const pal::Ref<pal::Bundle>& bundle,
    pal::Ref<pal::Error>* error) {
  std::vector<pal::Ref<MZRExtensionManager>> managers;
  if (!bundle) {
    return managers;
  }
  const auto path = bundle->resourcePath() / kDeclarationsFileName;
  if (!pal::FileUtils::fileExists(path)) {
    return managers;
  }
  auto root = pal::PropertyList::readFile(path, error);
  const pal::Array* entries = root ? (*root)[kExtensionsKey].asArray() : nullptr;
  if (!entries) {
    // Only for a file that was read but has the wrong shape. When root is empty, readFile was
    // given the error to fill, and this must not replace it.
    if (error && root) {
      *error =
          pal::Error::make(pal::kCocoaErrorDomain, pal::kCoderReadCorruptError,
                           {{pal::kErrorLocalizedDescriptionKey, "The extension declarations are not valid."},
                            {pal::kErrorFilePathKey, path.string()}});
    }
    return managers;
  }
  for (const auto& entry : *entries) {
    const pal::Dictionary* declaration = entry.asDictionary();
    // The dictionary test comes first, so an entry such as a plain string is skipped.
    if (declaration && !entry[MZRExtensionManager::kIdentifierKey].stringValue().empty()) {
      managers.push_back(std::make_shared<MZRExtensionManager>(*declaration));
    }
  }
  return managers;
}
