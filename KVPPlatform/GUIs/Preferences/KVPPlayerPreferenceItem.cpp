#include "KVPPlatform/GUIs/Preferences/KVPPlayerPreferenceItem.h"

namespace {

// Registers the class before main runs, as the preferences framework expects of its item classes.
const bool registered = (KVPPlayerPreferenceItem::load(), true);

}  // namespace
