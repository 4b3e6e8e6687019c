/*
 * Builds a small bundle in a temporary folder and points the environment variable for the bundle
 * root at it; the destructor's body runs before its members are destroyed, so the variable is
 * unset before the folder is removed.
 */
#include "tests/support/ErrorTableBundle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pal/foundation/Bundle.h"

namespace testsupport {

ErrorTableBundle::ErrorTableBundle(const std::vector<std::pair<std::string, std::string>>& entries)
    : dir_("error-table") {
  auto lproj = dir_.path() / "resources" / "en.lproj";
  std::filesystem::create_directories(lproj);
  std::ofstream(dir_.path() / "resources" / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
  std::ofstream table(lproj / "LocalizedError.strings");
  table << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
  for (const auto& [key, text] : entries) {
    table << "<key>" << key << "</key><string>" << text << "</string>\n";
  }
  table << "</dict></plist>\n";
  // Closing flushes the table, so the file is complete before the variable names its folder.
  table.close();
  setenv(pal::Bundle::kRootEnvironmentVariable, dir_.path().c_str(), 1);
}

ErrorTableBundle::~ErrorTableBundle() {
  unsetenv(pal::Bundle::kRootEnvironmentVariable);
}

}  // namespace testsupport
