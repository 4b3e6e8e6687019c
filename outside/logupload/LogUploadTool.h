#pragma once
// LogUploadTool: the log-upload helper program's work: read the request, pack the log folder into
// <caches>/<bundle identifier>/LogUpload/logs-<time>-<pid>.tar.gz, and post it to the address under
// "MZRLogUploadAddress" of the main bundle's Info.plist. With no address the archive stays where it is and
// its path is printed. Exit status 0 on success, 1 when packing or sending failed, 2 for a bad command line.

#include <ostream>
#include <string>
#include <vector>

class LogUploadTool {
 public:
  static constexpr const char* kUploadAddressKey = "MZRLogUploadAddress";

  static int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
};
