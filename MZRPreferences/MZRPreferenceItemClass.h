#pragma once
// MZRPreferenceItemClass: the run-time descriptor of a preference item class. Its class-side hook makes the
// item that belongs to a given manager and page; the base item class answers none.

#include <cstdint>
#include <functional>
#include <string>

#include "pal/runtime/Class.h"

class MZRPreferenceItem;

class MZRPreferenceItemClass : public pal::Class {
 public:
  using ItemMaker = std::function<pal::Ref<MZRPreferenceItem>(const std::string& managerIdentifier,
                                                              const std::string& setItemIdentifier)>;

  explicit MZRPreferenceItemClass(std::string name, ItemMaker maker = {})
      : pal::Class(std::move(name)), maker_(std::move(maker)) {}

  // The descriptor of the base item class ("MZRPreferenceItem", a root class), registered in the class
  // registry once. Kept here, beside the descriptors, so that the router can test classes against it
  // without depending on the item class itself.
  static MZRPreferenceItemClass* rootClass();

  // A new item when the class belongs to that manager and page, else nullptr. Subclass descriptors override
  // this or pass a maker.
  virtual pal::Ref<MZRPreferenceItem> preferenceItemForManagerIdentifier(
      const std::string& managerIdentifier,
      const std::string& setItemIdentifier) const {
    return maker_ ? maker_(managerIdentifier, setItemIdentifier) : nullptr;
  }

 private:
  ItemMaker maker_;
};
