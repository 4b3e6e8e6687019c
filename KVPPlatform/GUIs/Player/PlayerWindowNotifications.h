#pragma once
// Window notices the player screen's pieces follow, with the platform's names.

// Posted by a window (the notification's object) after its size changed.
inline constexpr char kWindowDidResizeNotification[] = "NSWindowDidResizeNotification";
