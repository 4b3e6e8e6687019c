/*
 * Packs a folder into a compressed tar in three stages: the paths are listed and sorted, each file
 * is written as a header followed by its bytes, and the archive is closed. The first failure of
 * the listing or of libarchive ends the work with nothing returned. Error texts are taken while
 * the writer still exists, because libarchive keeps them inside it.
 */
#include "outside/logupload/LogArchiveWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "pal/foundation/FileUtils.h"

namespace fs = std::filesystem;

namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFreer {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// Without an error number from libarchive the code is EIO, and without a text a fixed one is used,
// so the error is filled in either way.
pal::Ref<pal::Error> archiveError(archive* a, const fs::path& path) {
  const char* text = a ? archive_error_string(a) : nullptr;
  return pal::Error::make(pal::kPOSIXErrorDomain, a && archive_errno(a) ? archive_errno(a) : EIO,
                          {{pal::kErrorLocalizedDescriptionKey, text ? text : "archive write failed"},
                           {pal::kErrorFilePathKey, path.string()}});
}

}  // namespace

std::optional<std::vector<std::string>> LogArchiveWriter::writeArchive(const fs::path& folder,
                                                                       const fs::path& archivePath,
                                                                       pal::Ref<pal::Error>* error) {
  std::vector<fs::path> files;
  std::error_code ec;
  // The list is complete before the archive is opened, so an archive newly created in this same
  // folder does not pack itself.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    // is_regular_file follows links, so a link to a file passes it and only the second test drops
    // it.
    if (it->is_regular_file(entryError) && !it->is_symlink(entryError)) {
      files.push_back(it->path());
    }
  }
  if (ec) {
    if (error) {
      *error = pal::posixError(ec.value(), folder.string());
    }
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());

  std::unique_ptr<archive, ArchiveCloser> writer(archive_write_new());
  archive_write_add_filter_gzip(writer.get());
  archive_write_set_format_pax_restricted(writer.get());
  if (archive_write_open_filename(writer.get(), archivePath.c_str()) != ARCHIVE_OK) {
    if (error) {
      *error = archiveError(writer.get(), archivePath);
    }
    return std::nullopt;
  }
  // A trailing slash leaves filename() empty: "/tmp/logs/" then goes through its parent path
  // "/tmp/logs" and gives "logs".
  const std::string prefix =
      folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
  std::vector<std::string> packed;
  for (const auto& file : files) {
    // Read whole first: a log file that grows meanwhile is packed as it was at this moment.
    auto bytes = pal::FileUtils::readFile(file);
    // An unreadable file is skipped and is missing from the returned names.
    if (!bytes) {
      continue;
    }
    std::unique_ptr<archive_entry, EntryFreer> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), (prefix + "/" + file.filename().string()).c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes->size()));
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) {
      archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
    }
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
        archive_write_data(writer.get(), bytes->data(), bytes->size()) !=
            static_cast<la_ssize_t>(bytes->size())) {
      if (error) {
        *error = archiveError(writer.get(), archivePath);
      }
      return std::nullopt;
    }
    packed.push_back(file.filename().string());
  }
  // Closing writes out what is still buffered, so a full disk may show only here; the deleter
  // would drop that result.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    if (error) {
      *error = archiveError(writer.get(), archivePath);
    }
    return std::nullopt;
  }
  return packed;
}
