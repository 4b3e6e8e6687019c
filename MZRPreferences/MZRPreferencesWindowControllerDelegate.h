#pragma once
// MZRPreferencesWindowControllerDelegate: what the preferences window controller asks about its pages. A
// delegate that does not override an operation answers nothing: no toolbar item, no view (the placeholder
// shows) and not selectable.

#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/ToolbarItem.h"
#include "pal/ui/View.h"

class MZRPreferencesWindowController;

class MZRPreferencesWindowControllerDelegate {
 public:
  virtual ~MZRPreferencesWindowControllerDelegate() = default;
  virtual pal::Ref<pal::ToolbarItem> toolbarItemForIdentifier(MZRPreferencesWindowController&,
                                                              const std::string&) {
    return nullptr;
  }
  virtual pal::Ref<pal::View> contentViewForIdentifier(MZRPreferencesWindowController&, const std::string&) {
    return nullptr;
  }
  virtual bool selectableForIdentifier(MZRPreferencesWindowController&, const std::string&) { return false; }
};
