#pragma once
// ErrorTableBundle: points the main bundle at a folder of its own whose LocalizedError table (English)
// holds the given entries, for as long as the object lives.

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace testsupport {

class ErrorTableBundle {
 public:
  explicit ErrorTableBundle(const std::vector<std::pair<std::string, std::string>>& entries);
  ~ErrorTableBundle();
  ErrorTableBundle(const ErrorTableBundle&) = delete;
  ErrorTableBundle& operator=(const ErrorTableBundle&) = delete;

 private:
  TempDir dir_;
};

}  // namespace testsupport
