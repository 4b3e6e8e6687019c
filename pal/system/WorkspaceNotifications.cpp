/*
 * Posts the sleep and wake notices by name on the workspace center, passing nothing but the name.
 */
#include "pal/system/WorkspaceNotifications.h"

#include "pal/foundation/NotificationCenter.h"

namespace pal {

void WorkspaceNotifications::postWillSleep() {
  NotificationCenter::workspaceCenter().post(kWorkspaceWillSleepNotification);
}

void WorkspaceNotifications::postDidWake() {
  NotificationCenter::workspaceCenter().post(kWorkspaceDidWakeNotification);
}

}  // namespace pal
