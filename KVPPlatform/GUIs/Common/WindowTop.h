#pragma once
// The pin-on-top flag that every window carries (kept with the window; a window never pinned reads false),
// and the one full-screen toggle of the program, which drops a window to the normal level while full
// screen is toggled and floats a pinned window again once it is out of full screen. Main thread only.

#include "pal/foundation/Object.h"
#include "pal/ui/Window.h"

namespace WindowTop {

// Posted on the default centre whenever a window's pin flag is set; the object is the window. When the
// desktop cannot keep windows above others, a pin is refused (the flag stays off) and the notification
// carries kWindowTopUnavailableKey with true in its user info.
inline constexpr char KVPPlayerNotifyDidChangeWindowTop[] = "KVPPlayerNotifyDidChangeWindowTop";
inline constexpr char kWindowTopUnavailableKey[] = "KVPWindowTopUnavailable";

// The platform's style-mask bit of a window that is in full screen.
inline constexpr unsigned kWindowStyleMaskFullScreen = 1u << 14;

bool isFullScreen(const pal::Window& window);

// The window's level (KVPScreenWindow's normal and floating levels).
int windowLevel(const pal::Window& window);
void setWindowLevel(pal::Window& window, int level);

bool fontTop(const pal::Window& window);
// Keeps the flag with the window; outside full screen the level becomes floating (pinned) or normal at
// once, in full screen the level is left to the toggle. The notification is posted in both cases. A pin
// that the desktop cannot honour is refused (see kWindowTopUnavailableKey).
void setFontTop(pal::Window& window, bool top);

// Enters or leaves full screen: the level drops to normal, the desktop's toggle runs with the sender, and
// once it has returned a pinned window that is not in full screen floats again. Every full-screen toggle
// of the program (menus, double clicks, the window mode) goes through here.
void toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender);

// The headless desktop's toggle: posts will-enter (or will-exit) full screen, flips the full-screen bit of
// the style mask, then posts did-enter (or did-exit), each with the window as object, on the calling thread.
void headlessToggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender);

// For a platform whose toggle finishes later (the desktop host's): from the first call on, for the rest of
// the process, every window's full-screen bit follows the will-enter and did-exit notices, and a pinned
// window floats again when it has left full screen, which the toggle itself could not see yet.
void followFullScreenNotices();

}  // namespace WindowTop
