/*
 * Takes over a declaration and keeps its identifier beside it, so later reads need no lookup.
 */
#include "outside/pluginkit/MZRExtensionManager.h"

// The identifier is read from declaration_, not from the parameter, which has been moved from by
// then. This depends on declaration_ being declared before identifier_.
MZRExtensionManager::MZRExtensionManager(pal::Dictionary declaration)
    : declaration_(std::move(declaration)),
      identifier_(pal::Value(declaration_)[kIdentifierKey].stringValue()) {}

std::string MZRExtensionManager::description() const {
  return "<MZRExtensionManager: " + identifier_ + ">";
}
