#pragma once
// KVPPicturePreferenceItem: the preference item of the Picture (screenshots) page of the application's
// preferences window; it hosts `KVPPreferencePictureViewController`. KVPAppPreferenceRouter.cpp registers the
// class when the program loads.

#include "KVPPlatform/GUIs/Preferences/KVPPreferencePageItem.h"
#include "KVPPlatform/GUIs/Preferences/Picture/KVPPreferencePictureViewController.h"

class KVPPicturePreferenceItem
    : public KVPPreferencePageItem<KVPPicturePreferenceItem, KVPPreferencePictureViewController> {
 public:
  static constexpr char kClassName[] = "KVPPicturePreferenceItem";
  static constexpr const char* kPageIdentifier = KVPPreferenceAppDefaultsKeyPicture;

  using KVPPreferencePageItem::KVPPreferencePageItem;
};
