/*
 * The default handler writes straight to the console; going back through logWithContext() would
 * call the delegate again without end.
 */
#include "CocoaZenbarPlayer/Utils/ZNPLoggerDelegate.h"

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"

void ZNPLoggerDelegate::didReceiveLogMessage(ZNPLogger& logger,
                                             const std::string& message,
                                             unsigned,
                                             const BKRLayoutLogContext& context) {
  logger.writeToConsole(context, message);
}
