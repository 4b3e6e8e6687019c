/*
 * Fills the class registry with the concrete control-bar elements, so that
 * KVPPlayerControlElement::makeElementNamed can create them from a name. It has to run before the
 * first such lookup; until then these names give null.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElementClasses.h"

#include <mutex>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPKVPPlayerControlVolume.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlCamera.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlNext.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlay.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlayList.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPrevious.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSetting.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSlider.h"

namespace KVPPlayerControlElementClasses {

void registerElementClasses() {
  // A second caller that arrives during the first registration waits for it to finish, so on
  // return the names are there for every thread.
  static std::once_flag once;
  std::call_once(once, [] {
    // Each call first evaluates elementClass(), so the base is registered before its subclass. A
    // new element type needs its own line here.
    KVPPlayerControlElement::defineElementClass<KVPPlayerControlPlay>("KVPPlayerControlPlay");
    KVPPlayerControlElement::defineElementClass<KVPPlayerControlPrevious>("KVPPlayerControlPrevious");
    KVPPlayerControlElement::defineElementClass<KVPPlayerControlNext>("KVPPlayerControlNext");
    KVPPlayerControlElement::defineElementClass<KVPPlayerControlCamera>("KVPPlayerControlCamera");
    KVPPlayerControlElement::defineElementClass<KVPPlayerControlSetting>("KVPPlayerControlSetting");
    KVPPlayerControlElement::defineElementClass<KVPPlayerControlPlayList>("KVPPlayerControlPlayList");
    KVPPlayerControlElement::defineElementClass<KVPPlayerControlSlider>("KVPPlayerControlSlider");
    KVPPlayerControlElement::defineElementClass<KVPKVPPlayerControlVolume>("KVPKVPPlayerControlVolume");
  });
}

}  // namespace KVPPlayerControlElementClasses
