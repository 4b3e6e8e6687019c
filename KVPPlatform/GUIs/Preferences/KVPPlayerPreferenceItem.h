#pragma once
// KVPPlayerPreferenceItem: the preference item of the Play page of the application's preferences window; it
// hosts `KVPreferencePlayViewController`. KVPAppPreferenceRouter.cpp registers the class when the program
// loads.

#include "KVPPlatform/GUIs/Preferences/KVPPreferencePageItem.h"
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePlayViewController.h"

class KVPPlayerPreferenceItem
    : public KVPPreferencePageItem<KVPPlayerPreferenceItem, KVPreferencePlayViewController> {
 public:
  static constexpr char kClassName[] = "KVPPlayerPreferenceItem";
  static constexpr const char* kPageIdentifier = KVPPreferenceAppDefaultsKeyPlayer;

  using KVPPreferencePageItem::KVPPreferencePageItem;
};
