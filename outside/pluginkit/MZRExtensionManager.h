#pragma once
// MZRExtensionManager: one extension that a bundle declares, holding its declaration (a dictionary with at
// least "MZRExtensionIdentifier"; other keys are the extension's own).

#include <string>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class MZRExtensionManager : public pal::Object {
 public:
  static constexpr const char* kIdentifierKey = "MZRExtensionIdentifier";

  explicit MZRExtensionManager(pal::Dictionary declaration);

  const std::string& identifier() const { return identifier_; }
  const pal::Dictionary& declaration() const { return declaration_; }

  std::string className() const override { return "MZRExtensionManager"; }
  std::string description() const override;

 private:
  pal::Dictionary declaration_;
  std::string identifier_;
};
