#include "KVPView/Category/ImageFileOperation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pal/ui/PNGCodec.h"

namespace FileOperation {

namespace {

// Closes the descriptor and removes the temporary file unless it was moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pathTemplate) : path_(std::move(pathTemplate)) {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    opened_ = fd_ >= 0;
    // A saved picture is readable by others, as files the user makes usually are.
    if (opened_ && ::fchmod(fd_, 0644) != 0) {
      closeFile();
    }
  }
  ~TemporaryFile() {
    closeFile();
    if (opened_ && !kept_) {
      ::unlink(path_.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  bool writeAll(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return false;
      }
      done += std::size_t(n);
    }
    return ::fsync(fd_) == 0;
  }
  bool closeFile() {
    if (fd_ < 0) {
      return fd_ == -2;
    }
    const bool closed = ::close(fd_) == 0;
    fd_ = -2;
    return closed;
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;  // -1: not opened; -2: opened and closed
  bool opened_ = false;
  bool kept_ = false;
};

// Moves from onto to unless to exists (atomically where the file system can; otherwise through a hard
// link, which also refuses an existing target).
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  if (::link(from.c_str(), to.c_str()) != 0) {
    return false;
  }
  ::unlink(from.c_str());
  return true;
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
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  TemporaryFile temporary((folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string());
  if (!temporary.isOpen() || !temporary.writeAll(png) || !temporary.closeFile()) {
    return false;
  }
  if (!moveWithoutReplacing(temporary.path(), path.string())) {
    return false;
  }
  temporary.keep();
  return true;
}

}  // namespace FileOperation
