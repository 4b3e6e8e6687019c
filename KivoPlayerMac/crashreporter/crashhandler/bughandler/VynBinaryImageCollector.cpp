/*
 * Walks the dynamic linker's list of loaded objects, turns each usable one into an image entry and
 * answers lookups from the stored result. A reload stores the entries together with the linker's
 * load and unload counts, then passes the matching facts to VynCrashImageTable. loadBinarys
 * compares those counts with the current ones to decide whether a reload is needed. mutex_ guards
 * the list and the counts; readers get copies, so a later reload does not disturb them.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/compat/VynElfImageReader.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "pal/foundation/StringUtils.h"

namespace {

// What one walk gathers, passed through dl_iterate_phdr's untyped pointer. The counts come from
// the same walk as the facts, so they describe exactly that list.
struct ReadState {
  std::vector<VynElfImageFacts> facts;
  std::uint64_t adds = 0;
  std::uint64_t subs = 0;
};

std::string mainProgramPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("???");
}

int collect(dl_phdr_info* info, std::size_t, void* data) {
  auto* state = static_cast<ReadState*>(data);
  std::string path;
  if (info->dlpi_name == nullptr) {
    path = "???";
  } else if (info->dlpi_name[0] == '\0' && state->facts.empty()) {
    path = mainProgramPath();  // the linker names the executable with the empty text
  } else {
    path = info->dlpi_name[0] ? info->dlpi_name : "???";
  }
  state->facts.push_back(VynElfImageReader::read(*info, path));
  state->adds = info->dlpi_adds;
  state->subs = info->dlpi_subs;
  return 0;
}

ReadState readLinkerList() {
  ReadState state;
  dl_iterate_phdr(collect, &state);
  return state;
}

// "/usr/lib/libc.so.6" becomes "libc.so.6"; a name without a slash, such as "linux-vdso.so.1", is
// returned whole.
std::string shortName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Turns the facts into list entries, keeping those with a code extent and a build id.
std::vector<VynMachImageInfo> toList(const std::vector<VynElfImageFacts>& facts,
                                     bool logFailures,
                                     std::vector<VynElfImageFacts>* kept) {
  std::vector<VynMachImageInfo> images;
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const VynElfImageFacts& f = facts[i];
    // An image without a header is logged twice when logging is on: here with its magic number,
    // then below with its path as a failed image.
    if (!f.headerFound) {
      if (logFailures) {
        VynLog::error(pal::format("error mach iamge header magic %d", f.magic));
      }
    }
    if (!f.headerFound || !f.textFound || f.buildId.empty()) {
      if (logFailures) {
        VynLog::warn(pal::format("GetImageInfo failed with name %s", f.path.c_str()));
      }
      continue;
    }
    VynMachImageInfo image;
    image.name = f.path;
    image.sname = shortName(f.path);
    image.base = f.base;
    image.size = f.size;
    image.uuid = f.buildId;
    image.cpu = f.cpu;
    // The position in the linker's list, counted before skipping, so the numbers can have gaps: if
    // the second of three images is dropped, the others keep 0 and 2.
    image.index = static_cast<std::int32_t>(i);
    images.push_back(std::move(image));
    // Filled in step with images, so both lists have the same length and order.
    if (kept) {
      kept->push_back(f);
    }
  }
  return images;
}

}  // namespace

VynBinaryImageCollector& VynBinaryImageCollector::sharedInstance() {
  static VynBinaryImageCollector* collector = new VynBinaryImageCollector();  // lives for the process
  return *collector;
}

std::vector<VynMachImageInfo> VynBinaryImageCollector::readAll(bool logFailures) const {
  ReadState state = readLinkerList();
  return toList(state.facts, logFailures, nullptr);
}

// The lock is confined to the inner block because reloadBinarys takes the same non-recursive
// mutex. An empty list skips the comparison and is always read.
void VynBinaryImageCollector::loadBinarys(VynCrashImageTable::FileSymbols fileSymbols) {
  {
    std::lock_guard lock(mutex_);
    if (!images_.empty()) {
      // The list is read again only when libraries came or went since, so frames in a library loaded
      // after the first read are not dropped from later reports.
      ReadState probe;
      dl_iterate_phdr(
          [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<ReadState*>(data);
            s->adds = info->dlpi_adds;
            s->subs = info->dlpi_subs;
            // Stops after the first object, since the counts are process-wide and the same for
            // each one.
            return 1;
          },
          &probe);
      // Both counts are compared because the number of images alone can hide a change: one load
      // plus one unload turns 12 and 0 into 13 and 1 while the list keeps its length.
      if (probe.adds == readAdds_ && probe.subs == readSubs_) {
        return;
      }
    }
  }
  reloadBinarys(fileSymbols);
}

void VynBinaryImageCollector::reloadBinarys(VynCrashImageTable::FileSymbols fileSymbols) {
  // The slow walk runs before the lock is taken, so lookups wait only for the swap of list and
  // counts.
  ReadState state = readLinkerList();
  std::vector<VynElfImageFacts> kept;
  std::vector<VynMachImageInfo> images = toList(state.facts, true, &kept);
  {
    std::lock_guard lock(mutex_);
    images_ = std::move(images);
    readAdds_ = state.adds;
    readSubs_ = state.subs;
  }
  // The table receives just the facts that passed the checks in toList, so it covers the same
  // images as this read's list.
  VynCrashImageTable::shared().refresh(kept, fileSymbols);
}

std::vector<VynMachImageInfo> VynBinaryImageCollector::collectBinaryImages() const {
  return readAll(false);
}

std::vector<VynMachImageInfo> VynBinaryImageCollector::getAllBinarys() const {
  std::lock_guard lock(mutex_);
  return images_;
}

std::optional<VynMachImageInfo> VynBinaryImageCollector::getImageByAddr(std::uint64_t address) const {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(images_.begin(), images_.end(),
                            [address](const VynMachImageInfo& image) { return image.holds(address); });
  if (found == images_.end()) {
    return std::nullopt;
  }
  return *found;
}

void VynBinaryImageCollector::collectBinaryInfos(const std::optional<std::string>& processName,
                                                 VynCrashData& record) const {
  if (!processName) {
    return;
  }
  // Works on a copy, so the record is filled without holding the lock.
  std::vector<VynMachImageInfo> images = getAllBinarys();
  if (images.empty()) {
    return;
  }
  std::vector<CrashBinInfo> infos;
  for (const VynMachImageInfo& image : images) {
    std::string address = pal::format("%#018llx", static_cast<unsigned long long>(image.base));
    // The name is compared with the short name, not the path. If several images share it, the last
    // one fills the process fields; if none does, they keep their earlier values.
    if (image.sname == *processName) {
      record.processName = image.sname;
      record.processUUID = image.uuid;
      record.processArch = image.cpu;
      record.processAddr = address;
    } else if (std::find(record.allStackShortNames.begin(), record.allStackShortNames.end(), image.sname) !=
               record.allStackShortNames.end()) {
      infos.push_back(CrashBinInfo{image.sname, image.uuid, image.cpu, address});
    }
  }
  // Replaces the earlier list, even with an empty one when no other image holds frames.
  record.crashBinInfos = std::move(infos);
}

// The counts stay those of the last read, so loadBinarys keeps a non-empty list set here only
// while the linker's counts still equal them.
void VynBinaryImageCollector::setVynBinaryInfos(std::vector<VynMachImageInfo> images) {
  std::lock_guard lock(mutex_);
  images_ = std::move(images);
}

std::string VynBinaryImageCollector::getcpu(std::int32_t type, std::int32_t subType) {
  return VynElfImageReader::cpuName(type, subType);
}
