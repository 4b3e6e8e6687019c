/*
 * Keeps crash blocks in an append-only file: the writing half formats into stack buffers and
 * issues one system call per entry, and the reading half replays those entries from the start of
 * the file. Both halves share only the markers and field labels, so a change to either must be
 * made on both sides. The atomic descriptor links open to the writers, which return without effect
 * while it is -1. Read a path's pending blocks before opening it, since opening empties the file.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynMinimalCrashRecord.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"

namespace {

constexpr std::string_view kBegin = "==VYN CRASH==\n";
// The leading newline sets the marker on its own line even when the log has no final newline.
constexpr std::string_view kEnd = "\n==VYN END==\n";
constexpr std::string_view kComplete = "==VYN COMPLETE== ";

// One line of a header: newlines inside the value would end the line early, so they become spaces.
void addField(VynCrashText& text, std::string_view label, const char* value) {
  text.add(label).add(": ");
  for (const char* c = value; *c; ++c) {
    text.add(*c == '\n' ? ' ' : *c);
  }
  text.add('\n');
}

// Needs at <= text.size(), as compare throws beyond that. At the very end, or with too few bytes
// left, the result is false.
bool startsWith(const std::string& text, std::size_t at, std::string_view prefix) {
  return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

VynMinimalCrashRecord& VynMinimalCrashRecord::shared() {
  static VynMinimalCrashRecord* record = new VynMinimalCrashRecord();  // lives for the process
  return *record;
}

bool VynMinimalCrashRecord::open(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  // The new descriptor is published before the old one is closed, so fd_ does not name a closed
  // file.
  int previous = fd_.exchange(fd);
  if (previous >= 0) {
    ::close(previous);
  }
  return true;
}

void VynMinimalCrashRecord::close() {
  int previous = fd_.exchange(-1);
  if (previous >= 0) {
    ::close(previous);
  }
}

void VynMinimalCrashRecord::write(const VynCrashCapture& capture, const char* log, std::size_t length) {
  int fd = fd_.load();
  if (fd < 0) {
    return;
  }
  char headerBuffer[4096];
  VynCrashText header(headerBuffer, sizeof(headerBuffer));
  header.add(kBegin);
  header.add("time: ").addDecimal(capture.time).add('\n');
  header.add("thread: ").addDecimal(capture.crashThread).add('\n');
  addField(header, "type", capture.type);
  addField(header, "error", capture.error);
  addField(header, "address", capture.address);
  // This must stay the last field: the reader ends the header here and takes the next length bytes
  // as they are, so the log may hold newlines or even marker text.
  header.add("log: ").addUnsigned(length).add('\n');
  iovec parts[3] = {{headerBuffer, header.size()},
                    {const_cast<char*>(log), length},
                    {const_cast<char*>(kEnd.data()), kEnd.size()}};
  // An append of a regular file with one call is not interleaved with another thread's append.
  ssize_t ignored = writev(fd, parts, 3);
  (void)ignored;
}

void VynMinimalCrashRecord::markComplete(pid_t thread) {
  int fd = fd_.load();
  if (fd < 0) {
    return;
  }
  char buffer[64];
  VynCrashText line(buffer, sizeof(buffer));
  // The longest line is 17 marker characters, 11 for the number and a newline, 29 in all, so 64
  // bytes do not cut it.
  line.add(kComplete).addDecimal(thread).add('\n');
  ssize_t ignored = ::write(fd, buffer, line.size());
  (void)ignored;
}

std::vector<VynMinimalCrashRecord::Pending> VynMinimalCrashRecord::readPending(
    const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A missing or empty file leaves the text empty, and the result is then an empty list.
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  std::vector<Pending> blocks;
  std::size_t at = 0;
  while (at < text.size()) {
    if (startsWith(text, at, kComplete)) {
      pid_t thread = static_cast<pid_t>(std::atol(text.c_str() + at + kComplete.size()));
      // Only blocks earlier in the file are dropped: after "==VYN COMPLETE== 4711", a later block
      // of thread 4711 stays pending.
      std::erase_if(blocks, [thread](const Pending& block) { return block.thread == thread; });
      std::size_t end = text.find('\n', at);
      at = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    if (!startsWith(text, at, kBegin)) {
      break;  // not a block: what follows cannot be trusted
    }
    at += kBegin.size();
    Pending block;
    std::size_t logLength = 0;
    bool haveLog = false;
    while (at < text.size() && !haveLog) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) {
        at = text.size();
        break;
      }
      std::string line = text.substr(at, end - at);
      at = end + 1;
      // Splitting at the first separator keeps later ones in the value: "error: a: b" gives the
      // key "error" and the value "a: b".
      auto colon = line.find(": ");
      if (colon == std::string::npos) {
        continue;
      }
      std::string key = line.substr(0, colon);
      std::string value = line.substr(colon + 2);
      if (key == "time") {
        block.time = std::atoll(value.c_str());
      } else if (key == "thread") {
        block.thread = static_cast<pid_t>(std::atol(value.c_str()));
      } else if (key == "type") {
        block.type = value;
      } else if (key == "error") {
        block.error = value;
      } else if (key == "address") {
        block.address = value;
      } else if (key == "log") {
        logLength = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
        haveLog = true;
      }
    }
    // A header cut after its type line passes this test, and its block is kept with an empty log.
    if (block.type.empty()) {
      break;  // cut inside its header
    }
    // With a stated length of 500 and 120 bytes left, the log becomes those 120 bytes and at
    // reaches the end of the text.
    std::size_t available = at < text.size() ? text.size() - at : 0;
    block.log = text.substr(at, std::min(logLength, available));
    at += block.log.size();
    // Stored before the end marker is checked, so a partly written block is still returned.
    blocks.push_back(std::move(block));
    if (startsWith(text, at, kEnd)) {
      at += kEnd.size();
    } else {
      break;  // written only in part: the process ended during the write
    }
  }
  return blocks;
}
