#pragma once
// Notifications a desktop host posts about a pal::Window (the window is the notification's object) on the
// default centre, with the platform's names.

namespace pal {

inline constexpr const char* kWindowWillEnterFullScreenNotification =
    "NSWindowWillEnterFullScreenNotification";
inline constexpr const char* kWindowDidEnterFullScreenNotification = "NSWindowDidEnterFullScreenNotification";
inline constexpr const char* kWindowWillExitFullScreenNotification = "NSWindowWillExitFullScreenNotification";
inline constexpr const char* kWindowDidExitFullScreenNotification = "NSWindowDidExitFullScreenNotification";
inline constexpr const char* kWindowWillCloseNotification = "NSWindowWillCloseNotification";
inline constexpr const char* kWindowDidMiniaturizeNotification = "NSWindowDidMiniaturizeNotification";
inline constexpr const char* kWindowDidResizeNotification = "NSWindowDidResizeNotification";
inline constexpr const char* kWindowDidChangeScreenNotification = "NSWindowDidChangeScreenNotification";

}  // namespace pal
