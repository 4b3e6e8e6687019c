#pragma once
// KVPPlayerPreferenceItem: the preference item of the Play page of the application's preferences window; it
// hosts `KVPreferencePlayViewController`. The class registers itself with the preferences framework when the
// program loads.

#include "KVPPlatform/GUIs/Preferences/KVPPreferencePageItem.h"
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePlayViewController.h"

class KVPPlayerPreferenceItem
    : public KVPPreferencePageItem<KVPPlayerPreferenceItem, KVPreferencePlayViewController> {
 public:
  static constexpr char kClassName[] = "KVPPlayerPreferenceItem";
  static constexpr const char* kPageIdentifier = KVPPreferenceAppDefaultsKeyPlayer;

  using KVPPreferencePageItem::KVPPreferencePageItem;
};
