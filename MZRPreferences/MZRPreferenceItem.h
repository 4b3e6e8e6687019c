#pragma once
// MZRPreferenceItem: one block of controls on a preferences page, with an identifier (its equality), a weight
// (larger weights stand higher on the page) and the hooks the page calls around adding and removing it.
// Concrete items override preferenceView. Main thread only.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "pal/foundation/Object.h"
#include "pal/ui/View.h"

class MZRPreferenceItemSet;
class MZRPreferenceItemClass;
namespace pal {
class Class;
}

class MZRPreferenceItem : public pal::Object {
 public:
  // A new item of type T (constructed from the identifier, the weight and the rest); nullptr for an empty
  // identifier.
  template <class T = MZRPreferenceItem, class... Args>
  static pal::Ref<T> make(std::string identifier, std::uint64_t weight = 0, Args&&... args) {
    static_assert(std::is_base_of_v<MZRPreferenceItem, T>);
    if (identifier.empty()) {
      return nullptr;
    }
    return std::make_shared<T>(std::move(identifier), weight, std::forward<Args>(args)...);
  }

  MZRPreferenceItem(std::string identifier, std::uint64_t weight)
      : identifier_(std::move(identifier)), weight_(weight) {}

  bool isEqual(const pal::Object& other) const;
  bool isEqualToPreferenceItem(const MZRPreferenceItem& other) const {
    return identifier_ == other.identifier_;
  }
  std::string description() const override;
  std::string className() const override { return "MZRPreferenceItem"; }
  pal::Value valueForKey(std::string_view key) const override;

  // The item's view. The base throws pal::InternalInconsistencyException.
  virtual pal::Ref<pal::View> preferenceView();
  // Never called by the framework; the base throws like preferenceView.
  virtual bool viewAdded();
  // Whether the view exists; the base answers a flag that it never sets.
  virtual bool viewLoaded() const { return viewLoaded_; }

  // "manager.page.item", "page.item" while the page has no manager, or the identifier alone.
  std::string preferenceDomain() const;

  virtual void willAddToSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);
  virtual void didAddToSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);
  virtual void willRemoveFromSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);
  virtual void didRemoveFromSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);

  const std::string& identifier() const { return identifier_; }
  std::uint64_t weight() const { return weight_; }
  pal::Ref<MZRPreferenceItemSet> setItem() const { return setItem_.lock(); }
  const std::string& preferenceDescription() const { return preferenceDescription_; }
  void setPreferenceDescription(std::string text) { preferenceDescription_ = std::move(text); }

  // The descriptor of this class in the class registry ("MZRPreferenceItem", a root class), registered once.
  static MZRPreferenceItemClass* preferenceItemClass();
  // Hands an item class to the preference router's registry (its answer is dropped).
  static void registerSubclasses(pal::Class* cls);

 private:
  std::string identifier_;
  std::uint64_t weight_{0};
  bool viewLoaded_{false};
  pal::Weak<MZRPreferenceItemSet> setItem_;
  std::string preferenceDescription_;
};
