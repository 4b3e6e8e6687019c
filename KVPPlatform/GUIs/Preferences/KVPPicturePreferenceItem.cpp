#include "KVPPlatform/GUIs/Preferences/KVPPicturePreferenceItem.h"

namespace {

// Registers the class before main runs, as the preferences framework expects of its item classes.
const bool registered = (KVPPicturePreferenceItem::load(), true);

}  // namespace
