/*
 * The function-local static registers the descriptor on the first call; later calls return the
 * same stored pointer, even when the cast gave nullptr.
 */
#include "MZRPreferences/MZRPreferenceItemClass.h"

#include <memory>

#include "pal/runtime/ClassRegistry.h"

MZRPreferenceItemClass* MZRPreferenceItemClass::rootClass() {
  static MZRPreferenceItemClass* const cls = [] {
    pal::Class* registered = pal::ClassRegistry::shared().registerClass(
        std::make_unique<MZRPreferenceItemClass>("MZRPreferenceItem"), nullptr);
    return dynamic_cast<MZRPreferenceItemClass*>(registered);
  }();
  return cls;
}
