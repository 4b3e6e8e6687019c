#pragma once
// pal::PasteboardItem: one item of a pasteboard, a value per type in the order the types were set. It is
// also the ready-made writer for code that has its values at hand.

#include "pal/foundation/Object.h"
#include "pal/ui/PasteboardWriting.h"

namespace pal {

class PasteboardItem : public Object, public PasteboardWriting {
 public:
  static Ref<PasteboardItem> make() { return std::make_shared<PasteboardItem>(); }

  // Replaces the value of a type already set (keeping its place).
  void setPropertyList(const Value& value, const std::string& type);
  void setString(const std::string& text, const std::string& type) { setPropertyList(Value(text), type); }
  std::optional<std::string> stringForType(const std::string& type) const;

  std::vector<std::string> writableTypes() const override;
  std::optional<Value> propertyListForType(const std::string& type) const override;

  std::string className() const override { return "pal::PasteboardItem"; }

 private:
  std::vector<std::pair<std::string, Value>> values_;
};

}  // namespace pal
