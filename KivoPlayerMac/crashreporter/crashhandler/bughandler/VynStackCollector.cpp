#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "KivoPlayerMac/crashreporter/compat/VynBinaryImageCollector.h"
#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/compat/VynSafeMemory.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"
#include "pal/foundation/StringUtils.h"

namespace {

constexpr std::size_t kModuleWidth = 30;
constexpr std::uint64_t kRoundMask = ~std::uint64_t{0xf};

bool parseTid(const char* name, pid_t& tid) {
  if (*name == '\0') {
    return false;
  }
  long value = 0;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') {
      return false;
    }
    value = value * 10 + (*name - '0');
  }
  tid = static_cast<pid_t>(value);
  return true;
}

// Reads /proc/self/task/<tid>/comm into name without its line break.
void readThreadName(pid_t tid, char* name, std::size_t size) {
  char path[64];
  VynCrashText text(path, sizeof(path));
  text.add("/proc/self/task/").addDecimal(tid).add("/comm");
  name[0] = '\0';
  int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
  if (fd < 0) {
    return;
  }
  ssize_t n = read(fd, name, size - 1);
  close(fd);
  if (n <= 0) {
    return;
  }
  name[n] = '\0';
  if (name[n - 1] == '\n') {
    name[n - 1] = '\0';
  }
}

}  // namespace

VynStackCollector& VynStackCollector::sharedInstance() {
  static VynStackCollector* collector = new VynStackCollector();  // lives for the process
  return *collector;
}

std::size_t VynStackCollector::backtraceFetch(std::uint64_t rip,
                                              std::uint64_t rbp,
                                              std::uint64_t* out,
                                              std::size_t capacity) {
  if (rbp == 0 || capacity == 0) {
    return 0;
  }
  std::size_t limit = capacity < kMaxFrames ? capacity : kMaxFrames;
  std::size_t count = 0;
  out[count++] = rip;
  return followFramePointers(rbp, out, count, limit);
}

std::size_t VynStackCollector::followFramePointers(std::uint64_t rbp,
                                                   std::uint64_t* out,
                                                   std::size_t count,
                                                   std::size_t limit) {
  std::uint64_t frame = rbp;
  while (count < limit) {
    std::uint64_t pair[2];
    if (!VynSafeMemory::read(frame, pair, sizeof(pair))) {
      break;
    }
    out[count++] = pair[1];
    frame = pair[0];
  }
  return count;
}

bool VynStackCollector::isReturnAddress(std::uint64_t address) {
  if (VynCrashImageTable::shared().find(address) == nullptr) {
    return false;
  }
  unsigned char code[8];
  if (!VynSafeMemory::read(address - sizeof(code), code, sizeof(code))) {
    return false;
  }
  // The instruction before it is a call: "e8 rel32", or "ff /2" with a register, a displacement or an index.
  auto indirectCall = [&](int at) { return code[at] == 0xff && (code[at + 1] & 0x38) == 0x10; };
  return code[3] == 0xe8 || indirectCall(6) || indirectCall(5) || indirectCall(2) || indirectCall(1);
}

std::size_t VynStackCollector::crashedThreadBacktrace(std::uint64_t rip,
                                                      std::uint64_t rbp,
                                                      std::uint64_t rsp,
                                                      std::uint64_t* out,
                                                      std::size_t capacity) {
  constexpr std::uint64_t kFrameReach = 1 << 20;
  if (rbp >= rsp && rbp - rsp < kFrameReach) {
    return backtraceFetch(rip, rbp, out, capacity);
  }
  // The crash struck in code built without frame pointers (the C library raising a signal, say), where rbp
  // holds anything. Scan the stack upwards for return addresses, and go back to following frame pointers at
  // the first frame record ({saved rbp, return address}) found.
  std::size_t limit = capacity < kMaxFrames ? capacity : kMaxFrames;
  if (limit == 0) {
    return 0;
  }
  std::size_t count = 0;
  out[count++] = rip;
  constexpr std::uint64_t kScanBytes = 64 * 1024;
  for (std::uint64_t at = rsp + 8; at < rsp + kScanBytes && count < limit; at += 8) {
    std::uint64_t word[2];
    if (!VynSafeMemory::read(at - 8, word, sizeof(word))) {
      break;
    }
    if (!isReturnAddress(word[1])) {
      continue;
    }
    out[count++] = word[1];
    std::uint64_t saved = word[0];
    std::uint64_t next[2];
    if (saved > at && saved - at < kFrameReach && VynSafeMemory::read(saved, next, sizeof(next)) &&
        isReturnAddress(next[1])) {
      return followFramePointers(saved, out, count, limit);
    }
  }
  return count;
}

bool VynStackCollector::listThreads(VynCrashCapture& capture) {
  capture.threadCount = 0;
  capture.crashedIndex = -1;
  int fd =
      static_cast<int>(syscall(SYS_openat, AT_FDCWD, "/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0) {
    return false;
  }
  alignas(8) char entries[4096];
  for (;;) {
    long n = syscall(SYS_getdents64, fd, entries, sizeof(entries));
    if (n <= 0) {
      break;
    }
    for (long at = 0; at < n;) {
      struct LinuxDirent64 {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[1];
      };
      auto* entry = reinterpret_cast<LinuxDirent64*>(entries + at);
      at += entry->d_reclen;
      pid_t tid = 0;
      if (!parseTid(entry->d_name, tid) || capture.threadCount >= VynCrashCapture::kMaxThreads) {
        continue;
      }
      VynCrashCapture::Thread& thread = capture.threads[capture.threadCount];
      thread.tid = tid;
      readThreadName(tid, thread.name, sizeof(thread.name));
      if (tid == capture.crashThread) {
        capture.crashedIndex = static_cast<int>(capture.threadCount);
      }
      ++capture.threadCount;
    }
  }
  close(fd);
  return true;
}

bool VynStackCollector::writeFrameLine(VynCrashText& text, int index, std::uint64_t address) const {
  std::uint64_t rounded = address & kRoundMask;
  const VynCrashImageTable::Image* image = VynCrashImageTable::shared().find(rounded);
  if (image == nullptr) {
    return false;
  }
  text.addDecimalLeft(index, 2).add(' ').addLeft(image->shortName(), kModuleWidth).add(' ');
  text.addHexZeroPadded(address, 18).add(' ');
  char symbol[512];
  symbol[0] = '\0';
  if (needSymbol()) {
    VynCrashImageTable::symbolicate(*image, rounded, symbol, sizeof(symbol));
  }
  if (symbol[0] != '\0' && std::strncmp(symbol, "<redacted>", 10) != 0) {
    text.add(symbol);
  } else {
    text.addHexZeroPadded(image->base, 18).add(" + ").addUnsigned(rounded - image->base);
  }
  return true;
}

void VynStackCollector::symbolicate(std::uint64_t address, char* buffer, std::size_t size) {
  if (size == 0) {
    return;
  }
  buffer[0] = '\0';
  const VynCrashImageTable::Image* image = VynCrashImageTable::shared().find(address);
  if (image != nullptr) {
    VynCrashImageTable::symbolicate(*image, address, buffer, size);
  }
}

std::vector<VynCrashAddrInfo> VynStackCollector::createAddrInfos(
    const std::vector<std::uint64_t>& addresses) {
  std::vector<VynCrashAddrInfo> frames;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (auto frame = createAddrInfo(addresses[i], static_cast<int>(i))) {
      frames.push_back(std::move(*frame));
    }
  }
  return frames;
}

std::optional<VynCrashAddrInfo> VynStackCollector::createAddrInfo(std::uint64_t address, int index) {
  if (address == 0) {
    return std::nullopt;
  }
  {
    std::lock_guard lock(cacheMutex_);
    auto cached = allAdrMaps_.find(address);
    if (cached != allAdrMaps_.end()) {
      VynCrashAddrInfo frame = cached->second;
      frame.index = index;
      return frame;
    }
  }
  std::uint64_t rounded = address & kRoundMask;
  auto image = VynBinaryImageCollector::sharedInstance().getImageByAddr(rounded);
  if (!image) {
    return std::nullopt;
  }
  VynCrashAddrInfo frame;
  frame.index = index;
  frame.addr = address;
  frame.moduleName = image->sname;
  frame.offset = rounded - image->base;
  if (needSymbol()) {
    char symbol[512];
    symbolicate(rounded, symbol, sizeof(symbol));
    if (symbol[0] != '\0' && std::strncmp(symbol, "<redacted>", 10) != 0) {
      frame.lineStr = symbol;
    }
  }
  if (!frame.lineStr) {
    frame.lineStr = pal::format("%#018llx + %lu", static_cast<unsigned long long>(image->base),
                                static_cast<unsigned long>(frame.offset));
  }
  std::lock_guard lock(cacheMutex_);
  allAdrMaps_[address] = frame;
  return frame;
}
