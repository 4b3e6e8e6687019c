#pragma once
// LogArchiveWriter: packs the log files of a folder into one gzip-compressed tar archive. Only regular files
// directly in the folder are taken (links and subfolders are left out, so nothing outside the folder is
// read); entries are named "<folder name>/<file name>".

#include <filesystem>
#include <string>
#include <vector>

#include "pal/foundation/Error.h"

class LogArchiveWriter {
 public:
  // Writes the archive (replacing a file of that name) and answers the names of the files packed.
  static std::optional<std::vector<std::string>> writeArchive(const std::filesystem::path& folder,
                                                              const std::filesystem::path& archive,
                                                              pal::Ref<pal::Error>* error = nullptr);
};
