#pragma once
// KVPPreferencePageItem: the shape shared by the application's preference items: each hosts one page
// controller, made with the item, whose view is the item's view; each belongs to one page of the
// application's preferences window, with weight 200. Item is the concrete class (it names its page and
// class), Controller its page controller. Main thread only, except the class registration.

#include <memory>
#include <string>

#include "KVPPlatform/GUIs/Preferences/KVPPreferencesIdentifiers.h"
#include "MZRPreferences/MZRPreferenceItem.h"
#include "MZRPreferences/MZRPreferenceItemClass.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/ui/ViewController.h"

template <class Item, class Controller>
class KVPPreferencePageItem : public MZRPreferenceItem {
 public:
  static constexpr std::uint64_t kWeight = 200;

  KVPPreferencePageItem(std::string identifier, std::uint64_t weight)
      : MZRPreferenceItem(std::move(identifier), weight) {}

  // The class's descriptor below MZRPreferenceItem, registered once in the class registry.
  static MZRPreferenceItemClass* preferenceItemClass() {
    static MZRPreferenceItemClass* const cls = [] {
      pal::Class* registered = pal::ClassRegistry::shared().registerClass(
          std::make_unique<MZRPreferenceItemClass>(Item::kClassName, &preferenceItemForManagerIdentifier),
          MZRPreferenceItem::preferenceItemClass());
      return dynamic_cast<MZRPreferenceItemClass*>(registered);
    }();
    return cls;
  }
  // Registers the class with the preferences framework (once; later calls change nothing).
  static void load() { MZRPreferenceItem::registerSubclasses(preferenceItemClass()); }

  // A new item for the application's window and this class's page; nullptr for any other.
  static pal::Ref<MZRPreferenceItem> preferenceItemForManagerIdentifier(
      const std::string& managerIdentifier,
      const std::string& setItemIdentifier) {
    if (managerIdentifier != KVPPreferencesDefaultManagerIdentifier ||
        setItemIdentifier != Item::kPageIdentifier) {
      return nullptr;
    }
    return initWithWeight(kWeight);
  }

  // An item of this class's page with its page controller.
  static pal::Ref<Item> initWithWeight(std::uint64_t weight) {
    auto item = MZRPreferenceItem::make<Item>(Item::kPageIdentifier, weight);
    item->setPreferenceViewController(std::make_shared<Controller>());
    return item;
  }

  std::string className() const override { return Item::kClassName; }

  // The page controller's view, loaded on first use.
  pal::Ref<pal::View> preferenceView() override {
    return preferenceViewController_ ? preferenceViewController_->view() : nullptr;
  }
  bool viewLoaded() const override {
    return preferenceViewController_ && preferenceViewController_->isViewLoaded();
  }

  const pal::Ref<Controller>& preferenceViewController() const { return preferenceViewController_; }
  void setPreferenceViewController(pal::Ref<Controller> controller) {
    preferenceViewController_ = std::move(controller);
  }

 private:
  pal::Ref<Controller> preferenceViewController_;
};
