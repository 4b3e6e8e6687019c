/*
 * Holds the origin of one log line, filled in by the constructor and afterwards only read through
 * the accessors. ZNP_LOG passes a temporary that dies at the end of its statement, so a receiver
 * that needs the details later must copy the fields rather than keep a reference to the context or
 * its strings.
 */
#pragma once
// BKRLayoutLogContext: where and when a log line was written (source file, function, line, time).

#include <cstdint>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class BKRLayoutLogContext : public pal::Object {
 public:
  BKRLayoutLogContext(const char* filename,
                      const char* function,
                      std::int64_t lineNumber,
                      pal::Date timeStamp);
  static pal::Ref<BKRLayoutLogContext> logContextWithFilename(const char* filename,
                                                              const char* function,
                                                              std::int64_t lineNumber,
                                                              pal::Date timeStamp);

  const std::string& filename() const { return filename_; }
  const std::string& function() const { return function_; }
  std::int64_t lineNumber() const { return lineNumber_; }
  pal::Date timeStamp() const { return timeStamp_; }

 private:
  std::string filename_;
  std::string function_;
  std::int64_t lineNumber_;
  pal::Date timeStamp_;
};
