#include "pal/foundation/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "pal/foundation/UnflushedWrites.h"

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
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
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

// How many UnflushedWrites scopes the thread is in.
thread_local int tUnflushedScopes = 0;

// Makes the rename itself durable; a folder that cannot be opened or synced is no reason to fail a write
// that has already replaced the file.
void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// ".<name>.tmp-XXXXXX", the names writeFileAtomically gives its temporary files (mkostemp fills the
// six characters from [A-Za-z0-9]).
bool isTemporaryName(std::string_view name) {
  constexpr std::string_view kInfix = ".tmp-";
  constexpr std::size_t kRandom = 6;
  if (name.size() < 1 + 1 + kInfix.size() + kRandom || name.front() != '.') {
    return false;
  }
  std::string_view tail = name.substr(name.size() - kRandom);
  for (char c : tail) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) {
      return false;
    }
  }
  return name.substr(name.size() - kRandom - kInfix.size(), kInfix.size()) == kInfix;
}

// Removes the temporary files that writers killed before their rename left in the folder. A writer holds
// an exclusive lock on its temporary file until the rename, and the kernel drops the lock when the writer
// dies, so a file whose lock can be taken belongs to nobody any more; files of live writers (in this
// process or another) are left alone.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& own) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    return;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir)) {
    if (isTemporaryName(entry->d_name) && entry->d_name != own.filename().string()) {
      candidates.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : candidates) {
    const std::filesystem::path candidate = folder / name;
    FileDescriptor fd(::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {
    }, named{};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    // Unlinked only while the name still leads to the file that was locked.
    if (::lstat(candidate.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      ::unlink(candidate.c_str());
    }
  }
}

}  // namespace

UnflushedWrites::UnflushedWrites() {
  ++tUnflushedScopes;
}

UnflushedWrites::~UnflushedWrites() {
  --tUnflushedScopes;
}

bool FileUtils::isTemporaryFileName(std::string_view name) {
  return isTemporaryName(name);
}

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
  std::vector<char> name;
  FileDescriptor fd(-1);
  // The lock marks the temporary file as in use until the rename. Another writer's clean-up can remove a
  // file in the moment between its creation and the lock; then the link count is 0 and a new one is made.
  for (int attempt = 0;; ++attempt) {
    name.assign(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor made(::mkostemp(name.data(), O_CLOEXEC));
    if (made.get() < 0) {
      return fail(error, errno, path);
    }
    struct stat info {};
    if (::flock(made.get(), LOCK_EX) != 0 || ::fstat(made.get(), &info) != 0) {
      int code = errno;
      ::unlink(name.data());
      return fail(error, code, path);
    }
    if (info.st_nlink > 0) {
      fd = std::move(made);
      break;
    }
    if (attempt == 8) {
      return fail(error, EAGAIN, path);
    }
  }
  const std::filesystem::path temporary(name.data());
  removeStaleTemporaries(folder, temporary);
  auto abandon = [&](int code) {
    fd.close();
    ::unlink(temporary.c_str());
    return fail(error, code, path);
  };

  struct stat existing {};
  mode_t mode = (::stat(path.c_str(), &existing) == 0) ? (existing.st_mode & 07777) : 0644;
  const bool flush = tUnflushedScopes == 0;
  if (::fchmod(fd.get(), mode) != 0 || !writeAll(fd.get(), bytes) || (flush && ::fsync(fd.get()) != 0)) {
    return abandon(errno);
  }
  // A second descriptor of the same open file keeps the lock while the first is closed (to see its
  // error) and until the rename is done.
  FileDescriptor lock(::dup(fd.get()));
  if (lock.get() < 0) {
    return abandon(errno);
  }
  if (int code = fd.close(); code != 0) {
    return abandon(code);
  }
  if (renameStep(temporary, path) != 0) {
    return abandon(errno);
  }
  if (flush) {
    syncFolder(folder);
  }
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

std::optional<std::filesystem::path> FileUtils::keepDamagedFile(const std::filesystem::path& path,
                                                                Ref<Error>* error) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  const std::string base = path.string() + ".corrupt-" + std::to_string(milliseconds);
  std::filesystem::path kept = base;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(kept, ec)) && n < 1000; ++n) {
    kept = base + "-" + std::to_string(n);
  }
  if (::rename(path.c_str(), kept.c_str()) != 0) {
    fail(error, errno, path);
    return std::nullopt;
  }
  return kept;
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
