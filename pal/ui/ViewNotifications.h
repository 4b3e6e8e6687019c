#pragma once
// Names of the notifications that views post to NotificationCenter::defaultCenter() when their geometry
// changes; the notification's object is the view.

namespace pal {

// A clip view's bounds moved or resized (it scrolled).
inline constexpr const char* kViewBoundsDidChangeNotification = "NSViewBoundsDidChangeNotification";
// A scroll view's or clip view's frame changed.
inline constexpr const char* kViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";

}  // namespace pal
