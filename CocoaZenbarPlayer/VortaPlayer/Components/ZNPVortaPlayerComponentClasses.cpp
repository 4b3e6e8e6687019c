// ZNPVortaPlayer's component classes, kept beside the components: the player itself knows only the
// component registry, so the components folder depends on the player and never the other way.
#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaMediaPlayerLoaderComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerAudioComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerPictureComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerPlayPauseComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerRateComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerScreenshotComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerStatusComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerSubtitleComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerTimeComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerVolumeComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

// The component classes must be registered before the registry can offer them for this player. A
// new component needs its include above and its entry in the list below.
void ZNPVortaPlayer::registerComponentClasses() {
  static std::once_flag once;
  // Repeated calls register nothing twice, and a concurrent caller waits until the first has
  // finished. If the lambda throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    // Building the list calls each classObject(), so a class not yet defined is defined here. Each
    // one is a function-local static, which keeps the addresses passed on valid after this call
    // returns.
    ZNPPlayerComponentCenter::registerComponentClasses({
        &ZNPVortaPlayerRateComponent::classObject(),
        &ZNPVortaPlayerSubtitleComponent::classObject(),
        &ZNPVortaPlayerTimeComponent::classObject(),
        &ZNPVortaPlayerVolumeComponent::classObject(),
        &ZNPVortaPlayerAudioComponent::classObject(),
        &ZNPVortaPlayerStatusComponent::classObject(),
        &ZNPVortaPlayerPictureComponent::classObject(),
        &ZNPVortaPlayerScreenshotComponent::classObject(),
        &ZNPVortaMediaPlayerLoaderComponent::classObject(),
        &ZNPVortaPlayerPlayPauseComponent::classObject(),
    });
  });
}
