/*
 * Finds which loaded ELF image holds the playback engine and reports the engine's version for that
 * image's path. Both public functions walk the images with dl_iterate_phdr and recognise the right
 * one by asking whether the address of MZPlayer_GetVersion lies in its loaded segments. Both take
 * paths from imagePath, so the result of engineLibraryPath can be passed straight to
 * Mylibrary_version.
 */
#include "KVPPlatform/GUIs/Main/About/LoadedLibraryVersion.h"

#include <link.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "outside/vxengine/MZPlayerSDK.h"

namespace {

// The path the loader gives an image; the main program has none, so its executable stands for it.
std::string imagePath(const dl_phdr_info& info) {
  if (info.dlpi_name && info.dlpi_name[0] != '\0') {
    return info.dlpi_name;
  }
  // The error_code form reports a failed read as an empty path instead of throwing through the
  // loader's C walk.
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : executable.string();
}

bool imageContains(const dl_phdr_info& info, const void* address) {
  auto target = reinterpret_cast<std::uintptr_t>(address);
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) {
      continue;
    }
    std::uintptr_t start = info.dlpi_addr + segment.p_vaddr;
    // Subtracting the start avoids a sum that could overflow. For a start of 0x1000 and a size of
    // 0x200, 0x11FF is inside and 0x1200 is not.
    if (target >= start && target - start < segment.p_memsz) {
      return true;
    }
  }
  return false;
}

const void* engineAddress() {
  return reinterpret_cast<const void*>(&MZPlayer_GetVersion);
}

struct VersionSearch {
  const char* path;
  std::uint32_t version = kLibraryVersionNotFound;
};

int findVersion(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<VersionSearch*>(data);
  if (imagePath(*info) != search->path) {
    return 0;
  }
  // The first image with the path decides.
  if (imageContains(*info, engineAddress())) {
    search->version = MZPlayer_GetVersion();
  }
  // A nonzero result ends the walk, even when this image does not hold the engine and the version
  // stays not found.
  return 1;
}

int findEngine(dl_phdr_info* info, size_t, void* data) {
  if (!imageContains(*info, engineAddress())) {
    return 0;
  }
  *static_cast<std::optional<std::string>*>(data) = imagePath(*info);
  return 1;
}

}  // namespace

std::uint32_t Mylibrary_version(const char* path) {
  if (!path) {
    return kLibraryVersionNotFound;
  }
  VersionSearch search{path};
  dl_iterate_phdr(findVersion, &search);
  return search.version;
}

std::optional<std::string> engineLibraryPath() {
  std::optional<std::string> path;
  dl_iterate_phdr(findEngine, &path);
  // An empty path means the engine was found in an image whose path could not be read, so it is
  // answered as no path.
  if (path && path->empty()) {
    path.reset();
  }
  return path;
}
