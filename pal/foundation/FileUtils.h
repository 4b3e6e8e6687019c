#pragma once
// pal::FileUtils: whole-file reads and atomic writes, folder creation and the few file queries the
// system needs, each failure answered as a pal::Error (POSIX domain, with the path).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

namespace pal {

class FileUtils {
 public:
  // The step that moves the finished temporary file over the target: rename(2) unless a test puts
  // something else in (to fail or to stop the process at that point). Answers 0 or -1 with errno set.
  using RenameStep = std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)>;

  // Writes the bytes to a new temporary file in the target's folder (".<name>.tmp-XXXXXX"), flushes it to
  // disk, then renames it over the target, so readers see the old file or the new one, never a part.
  // On any failure the temporary file is removed and the old file is left as it was. A new file gets mode
  // 0644; a replaced file keeps its mode. The temporary file stays locked (flock) until the rename; each
  // write removes the temporary files in the folder that no live writer holds, those of writers killed
  // before their rename.
  static bool writeFileAtomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes,
                                  Ref<Error>* error = nullptr);
  static bool writeFileAtomically(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes,
                                  const RenameStep& renameStep,
                                  Ref<Error>* error = nullptr);

  // Whether a file name has the form of writeFileAtomically's temporary files.
  static bool isTemporaryFileName(std::string_view name);

  static std::optional<Bytes> readFile(const std::filesystem::path& path, Ref<Error>* error = nullptr);

  // Creates the folder and any missing parents; succeeds when the folder already exists, fails when
  // something that is not a folder is in the way.
  static bool createDirectories(const std::filesystem::path& path, Ref<Error>* error = nullptr);

  // Follow symbolic links, as stat(2) does.
  static bool fileExists(const std::filesystem::path& path);
  static bool isDirectory(const std::filesystem::path& path);
  static bool isReadable(const std::filesystem::path& path);
  static std::optional<std::uint64_t> fileSize(const std::filesystem::path& path,
                                               Ref<Error>* error = nullptr);

  // Keeps a file that could not be read beside the fresh one that will take its place: renames it to
  // "<name>.corrupt-<milliseconds since 1970>" ("-<n>" added when that name is taken). Answers the new
  // path; nothing, with the error, when there is no such file or it cannot be renamed. The caller logs it.
  static std::optional<std::filesystem::path> keepDamagedFile(const std::filesystem::path& path,
                                                              Ref<Error>* error = nullptr);
  // Removes a file, a link or a folder with everything in it. A missing item is an error (ENOENT).
  static bool removeItem(const std::filesystem::path& path, Ref<Error>* error = nullptr);
};

}  // namespace pal
