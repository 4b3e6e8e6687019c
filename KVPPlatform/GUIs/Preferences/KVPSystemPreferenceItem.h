#pragma once
// KVPSystemPreferenceItem: the preference item of the General page of the application's preferences window;
// it hosts `KVPPreferenceSystemViewController`. KVPAppPreferenceRouter.cpp registers the class when the
// program loads.

#include "KVPPlatform/GUIs/Preferences/KVPPreferencePageItem.h"
#include "KVPPlatform/GUIs/Preferences/System/KVPPreferenceSystemViewController.h"

class KVPSystemPreferenceItem
    : public KVPPreferencePageItem<KVPSystemPreferenceItem, KVPPreferenceSystemViewController> {
 public:
  static constexpr char kClassName[] = "KVPSystemPreferenceItem";
  static constexpr const char* kPageIdentifier = KVPPreferenceAppDefaultsKeySystem;

  using KVPPreferencePageItem::KVPPreferencePageItem;
};
