#pragma once
// The version of a library loaded into the process, as the library records it, and the path of the loaded
// image that holds the playback engine. An ELF image records no version of its own, so the version is the
// one the engine reports of itself, for the image that holds it.

#include <cstdint>
#include <optional>
#include <string>

// What Mylibrary_version answers for a path that no loaded image with a recorded version has.
inline constexpr std::uint32_t kLibraryVersionNotFound = 0xFFFFFFFFu;

// Walks the loaded images in the loader's order; for the image whose path is byte for byte the given path
// (the main program by its resolved executable path), answers its recorded version, packed as
// major << 16 | minor << 8 | patch. kLibraryVersionNotFound for a null path, a path no loaded image has,
// or an image that records no version.
std::uint32_t Mylibrary_version(const char* path);

// The path of the loaded image that holds the playback engine (the executable itself when the engine is
// linked in statically); empty when it cannot be found.
std::optional<std::string> engineLibraryPath();
