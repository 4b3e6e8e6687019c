#include "KVPView/Category/ImageFileOperation.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "pal/foundation/FileUtils.h"
#include "pal/ui/PNGCodec.h"

namespace FileOperation {

namespace {

// Moves from onto to unless to exists (atomically where the file system can; otherwise through a hard
// link, which also refuses an existing target). Answers 0 or -1 with errno set, as rename(2) does.
int moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return -1;
  }
  if (::link(from.c_str(), to.c_str()) != 0) {
    return -1;
  }
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::vector<std::uint8_t> imagePngData(const pal::Image& image) {
  if (image.width() <= 0 || image.height() <= 0) {
    return {};
  }
  return pal::PNGCodec::encode(image);
}

bool saveImageAtPath(const pal::Image& image, const std::filesystem::path& path) {
  if (path.empty() || !path.has_filename()) {
    return false;
  }
  const std::vector<std::uint8_t> png = imagePngData(image);
  if (png.empty()) {
    return false;
  }
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    return false;
  }
  // The shared atomic write, with a final step that refuses a file that appeared in the meantime.
  return pal::FileUtils::writeFileAtomically(path, png, moveWithoutReplacing);
}

}  // namespace FileOperation
