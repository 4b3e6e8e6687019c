#pragma once
// MZRExtensionLoader: reads the extensions a bundle declares and answers one manager per declaration.
//
// Declarations live in the bundle's resources as Extensions.plist: a property list whose root is a
// dictionary with "MZRExtensions", an array of dictionaries, each with a non-empty string under
// "MZRExtensionIdentifier". A bundle without the file declares nothing.

#include <vector>

#include "outside/pluginkit/MZRExtensionManager.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/Error.h"

class MZRExtensionLoader {
 public:
  static constexpr const char* kDeclarationsFileName = "Extensions.plist";
  static constexpr const char* kExtensionsKey = "MZRExtensions";

  // The bundle's extensions in declaration order; empty for no bundle or no declarations. A declarations
  // file that is not a property list of the form above answers empty and sets the error; entries that
  // lack an identifier are skipped.
  static std::vector<pal::Ref<MZRExtensionManager>> loadExtensionsForBundle(
      const pal::Ref<pal::Bundle>& bundle,
      pal::Ref<pal::Error>* error = nullptr);
};
