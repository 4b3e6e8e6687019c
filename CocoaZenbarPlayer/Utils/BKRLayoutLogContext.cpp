/*
 * Builds log contexts, copying the given C strings so that a context does not depend on the
 * caller's buffers.
 */
#include "CocoaZenbarPlayer/Utils/BKRLayoutLogContext.h"

// A null filename or function becomes an empty string, since constructing a std::string from a
// null pointer is undefined.
BKRLayoutLogContext::BKRLayoutLogContext(const char* filename,
                                         const char* function,
                                         std::int64_t lineNumber,
                                         pal::Date timeStamp)
    : filename_(filename ? filename : ""),
      function_(function ? function : ""),
      lineNumber_(lineNumber),
      timeStamp_(timeStamp) {}

pal::Ref<BKRLayoutLogContext> BKRLayoutLogContext::logContextWithFilename(const char* filename,
                                                                          const char* function,
                                                                          std::int64_t lineNumber,
                                                                          pal::Date timeStamp) {
  return std::make_shared<BKRLayoutLogContext>(filename, function, lineNumber, timeStamp);
}
