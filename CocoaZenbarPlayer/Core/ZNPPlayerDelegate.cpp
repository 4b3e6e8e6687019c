/*
 * Gives both callbacks empty bodies, so a delegate overrides just what it needs.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerDelegate.h"

void ZNPPlayerDelegate::willExecuteAction(ZNPPlayer&, const ZNPPlayerAction&) {}
void ZNPPlayerDelegate::didExecuteAction(ZNPPlayer&, const ZNPPlayerAction&) {}
