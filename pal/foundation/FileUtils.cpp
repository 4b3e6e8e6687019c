#include "pal/foundation/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace pal {
namespace {

bool fail(Ref<Error>* error, int code, const std::filesystem::path& path) {
  if (error) {
    *error = posixError(code, path.string());
  }
  return false;
}

// A file descriptor that is closed when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and answers errno of a failed close (0 on success).
  int close() {
    int result = 0;
    if (fd_ >= 0 && ::close(fd_) != 0) {
      result = errno;
    }
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be opened or synced is no reason to fail a write
// that has already replaced the file.
void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool FileUtils::writeFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes,
                                    Ref<Error>* error) {
  return writeFileAtomically(
      path, bytes,
      [](const std::filesystem::path& from, const std::filesystem::path& to) {
        return ::rename(from.c_str(), to.c_str());
      },
      error);
}

bool FileUtils::writeFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes,
                                    const RenameStep& renameStep,
                                    Ref<Error>* error) {
  if (path.empty() || !path.has_filename()) {
    return fail(error, EINVAL, path);
  }
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    return fail(error, errno, path);
  }
  const std::filesystem::path temporary(name.data());
  auto abandon = [&](int code) {
    fd.close();
    ::unlink(temporary.c_str());
    return fail(error, code, path);
  };

  struct stat existing {};
  mode_t mode = (::stat(path.c_str(), &existing) == 0) ? (existing.st_mode & 07777) : 0644;
  if (::fchmod(fd.get(), mode) != 0 || !writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
    return abandon(errno);
  }
  if (int code = fd.close(); code != 0) {
    return abandon(code);
  }
  if (renameStep(temporary, path) != 0) {
    return abandon(errno);
  }
  syncFolder(folder);
  return true;
}

std::optional<Bytes> FileUtils::readFile(const std::filesystem::path& path, Ref<Error>* error) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    fail(error, errno, path);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    fail(error, errno, path);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    fail(error, EISDIR, path);
    return std::nullopt;
  }
  Bytes bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::uint8_t buffer[64 * 1024];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail(error, errno, path);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

bool FileUtils::createDirectories(const std::filesystem::path& path, Ref<Error>* error) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    return fail(error, ec.value(), path);
  }
  if (!isDirectory(path)) {
    return fail(error, ENOTDIR, path);
  }
  return true;
}

bool FileUtils::fileExists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool FileUtils::isDirectory(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::isReadable(const std::filesystem::path& path) {
  return ::access(path.c_str(), R_OK) == 0;
}

std::optional<std::uint64_t> FileUtils::fileSize(const std::filesystem::path& path, Ref<Error>* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    fail(error, errno, path);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

bool FileUtils::removeItem(const std::filesystem::path& path, Ref<Error>* error) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    return fail(error, ENOENT, path);
  }
  std::filesystem::remove_all(path, ec);
  if (ec) {
    return fail(error, ec.value(), path);
  }
  return true;
}

}  // namespace pal
