/*
 * Do-nothing defaults for the four message callbacks, so a monitor overrides only the kinds it
 * wants and ignores the rest.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"

void ZNPPlayerMonitor::receiveMessage(const ZNPPlayerMessage&, const ZNPPlayerActor&) {}
void ZNPPlayerMonitor::receiveActionMessage(const ZNPPlayerActionMessage&, const ZNPPlayerActor&) {}
void ZNPPlayerMonitor::receivePropertyMessage(const ZNPPlayerPropertyMessage&, const ZNPPlayerActor&) {}
void ZNPPlayerMonitor::receiveErrorMessage(const ZNPPlayerErrorMessage&, const ZNPPlayerActor&) {}
