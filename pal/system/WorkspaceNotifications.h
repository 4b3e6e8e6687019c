#pragma once
// Notices about the machine going to sleep and waking, posted on pal::NotificationCenter::workspaceCenter().
// The host that learns of sleep and wake (the GTK host, from the session) calls these; headless programs
// and tests call them to play the notices in.

namespace pal {

inline constexpr const char* kWorkspaceWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr const char* kWorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";

class WorkspaceNotifications {
 public:
  static void postWillSleep();
  static void postDidWake();
};

}  // namespace pal
