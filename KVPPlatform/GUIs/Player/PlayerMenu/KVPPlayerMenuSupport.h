#pragma once
// What the rows of the player's context menu share: the player controller and window they act on, the
// player status, localized titles, the choice a built submenu row carries, and main-thread hand-over.

#include <optional>
#include <string>
#include <string_view>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItem.h"
#include "pal/ui/Window.h"

namespace KVPPlayerMenuSupport {

// The controller of the item's context's manager, or null.
pal::Ref<ZNPPlayerController> playerController(const KVPPlayerMenuItem& item);
pal::Ref<ZNPPlayerManager> playerManager(const KVPPlayerMenuItem& item);
// The window of the context's content view, or null.
pal::Window* playerWindow(const KVPPlayerMenuItem& item);
// Whether the player reports that its engine is in error.
bool playerInError(const KVPPlayerMenuItem& item);

// The key's text in the application's strings (the key itself when there is none).
using ::localized;

// The platform item and the row take the state; the item's own enable flag and alternate flag are kept.
void setRowEnabled(KVPPlayerMenuItem& item, bool enabled);

// The choice a built submenu row carries (a track number, a subtitle item); null when none.
void setRepresentedObject(const pal::Ref<pal::MenuItem>& row, const pal::Value& value);
pal::Value representedObject(const pal::MenuItem& row);

}  // namespace KVPPlayerMenuSupport
