/*
 * Lets the tests look at the upload from outside: it builds the program's standard arguments, runs
 * the program as a child process, and unpacks the archive it produced in memory. Failures come
 * back as plain values, an empty or partial map or -1, so the caller's expectations have to catch
 * them.
 */
#include "outside/logupload/tests/LogUploadTestSupport.h"

#include <archive.h>
#include <archive_entry.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace logupload_test {

std::map<std::string, std::string> readArchive(const std::string& bytes) {
  std::map<std::string, std::string> entries;
  archive* reader = archive_read_new();
  archive_read_support_filter_gzip(reader);
  archive_read_support_format_tar(reader);
  // Bytes that are not a gzip-compressed tar leave the map empty.
  if (archive_read_open_memory(reader, bytes.data(), bytes.size()) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      std::string contents;
      char buffer[4096];
      la_ssize_t n;
      // Reads until 0, the end of the entry, or a negative error code; on an error the bytes read
      // so far are kept.
      while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
        contents.append(buffer, static_cast<std::size_t>(n));
      }
      entries[archive_entry_pathname(entry)] = contents;
    }
  }
  archive_read_free(reader);
  return entries;
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // By convention the first argument is the program itself; main skips it.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers refer into argv's strings, so argv must not change from here until the spawn.
  for (auto& a : argv) {
    pointers.push_back(a.data());
  }
  // posix_spawn finds the end of the list by this null pointer.
  pointers.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, pointers.data(), environ) != 0) {
    return -1;
  }
  int status = 0;
  // A signal can interrupt the wait before the child has ended; only then is it repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> standardArguments(const std::string& logDirectory) {
  return {"LogUploadCenterKivoNumber",   "",
          "LogUploadCenterAppVersion",   "1.0.3.1022",
          "LogUploadCenterKeyUpload",    "1",
          "LogUploadCenterLogDirectory", logDirectory,
          "LogUploadCenterUploadSource", "hotKeyUpload",
          "LogUploadCenterErrorCode",    "",
          "LogUploadCenterShowDialog",   "0",
          "LogUploadCenterChannelId",    "1001"};
}

}  // namespace logupload_test
