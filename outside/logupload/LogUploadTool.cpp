/*
 * Runs the helper from command line to exit status: parse the request, pack its folder into the
 * cache, then upload the archive. One error object is handed to each step in turn and printed when
 * that step fails. The archive is deleted only after a successful upload; when sending fails or no
 * address is set, it stays and its path is printed.
 */
#include "outside/logupload/LogUploadTool.h"

#include <unistd.h>

#include <filesystem>

#include "outside/logupload/LogArchiveWriter.h"
#include "outside/logupload/LogUploadRequest.h"
#include "outside/logupload/LogUploader.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/DateFormatter.h"
#include "pal/foundation/FileUtils.h"
#include "pal/system/StandardFolders.h"

namespace fs = std::filesystem;

int LogUploadTool::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  pal::Ref<pal::Error> error;
  auto request = LogUploadRequest::parse(arguments, &error);
  // error can be used here because parse sets it on every failing path when given a pointer.
  if (!request) {
    err << "player-logupload: " << error->localizedDescription() << "\n";
    return 2;
  }
  auto bundle = pal::Bundle::mainBundle();
  const std::string address =
      bundle ? bundle->objectForInfoDictionaryKey(kUploadAddressKey).stringValue() : "";

  // An archive is kept only until it is sent: a temporary file, so in the program's cache folder.
  const fs::path folder = fs::path(pal::StandardFolders::programCacheDirectory()) / "LogUpload";
  if (!pal::FileUtils::createDirectories(folder, &error)) {
    err << "player-logupload: " << error->description() << "\n";
    return 1;
  }
  // UTC keeps the names in time order across clock changes, and the process id keeps two runs
  // within one second apart.
  static const pal::DateFormatter stamp("yyyyMMdd-HHmmss", pal::TimeZone::utc());
  const fs::path archive = folder / ("logs-" + stamp.stringFromDate(pal::Date::now()) + "-" +
                                     std::to_string(::getpid()) + ".tar.gz");
  auto packed = LogArchiveWriter::writeArchive(request->logDirectory(), archive, &error);
  if (!packed) {
    err << "player-logupload: cannot pack " << request->logDirectory() << ": " << error->description()
        << "\n";
    return 1;
  }
  if (address.empty()) {
    out << "No upload address is set; the log archive is at " << archive.string() << "\n";
    return 0;
  }
  if (!LogUploader::upload(address, archive, *request, &error)) {
    err << "player-logupload: upload failed: " << error->localizedDescription() << "; the log archive is at "
        << archive.string() << "\n";
    return 1;
  }
  // With the error code, a failed removal does not throw and the run still counts as a success.
  std::error_code ec;
  fs::remove(archive, ec);
  out << "Uploaded " << packed->size() << " log files to " << address << "\n";
  return 0;
}
