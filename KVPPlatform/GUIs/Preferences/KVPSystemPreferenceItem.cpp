#include "KVPPlatform/GUIs/Preferences/KVPSystemPreferenceItem.h"

namespace {

// Registers the class before main runs, as the preferences framework expects of its item classes.
const bool registered = (KVPSystemPreferenceItem::load(), true);

}  // namespace
