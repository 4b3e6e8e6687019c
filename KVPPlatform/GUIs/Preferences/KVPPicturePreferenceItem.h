#pragma once
// KVPPicturePreferenceItem: the preference item of the Picture (screenshots) page of the application's
// preferences window; it hosts `KVPPreferencePictureViewController`. The class registers itself with the
// preferences framework when the program loads.

#include "KVPPlatform/GUIs/Preferences/KVPPreferencePageItem.h"
#include "KVPPlatform/GUIs/Preferences/Picture/KVPPreferencePictureViewController.h"

class KVPPicturePreferenceItem
    : public KVPPreferencePageItem<KVPPicturePreferenceItem, KVPPreferencePictureViewController> {
 public:
  static constexpr char kClassName[] = "KVPPicturePreferenceItem";
  static constexpr const char* kPageIdentifier = KVPPreferenceAppDefaultsKeyPicture;

  using KVPPreferencePageItem::KVPPreferencePageItem;
};
